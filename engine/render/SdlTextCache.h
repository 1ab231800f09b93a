#pragma once
// Text for the SDL backends: fonts opened with SDL_ttf at the pixel sizes
// asked for, and each laid-out text kept as a white texture, so drawing the
// same text again (most labels, most frames) costs one copy. Colour and alpha
// are applied when the texture is drawn, so a recoloured label is not laid
// out again. Textures unused for a few seconds' worth of frames are freed.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "engine/render/DrawList.h"

struct SDL_Renderer;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;

namespace eng {

// Where the two faces are read from.
struct FontFiles {
    std::string regular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    std::string bold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
};

class SdlTextCache {
public:
    SdlTextCache(SDL_Renderer* renderer, FontFiles files);
    ~SdlTextCache();
    SdlTextCache(const SdlTextCache&) = delete;
    SdlTextCache& operator=(const SdlTextCache&) = delete;

    struct Block {
        SDL_Texture* texture = nullptr;
        int width = 0;
        int height = 0;
    };

    // The texture of `text` laid out as the command says (size, style, wrap
    // width, alignment of its lines); an empty block when it cannot be drawn.
    Block Get(std::string_view text, const TextCommand& command);
    // Measures without drawing: the laid-out size in pixels.
    Vec2 Measure(std::string_view text, const TextCommand& command);

    // Marks the start of a frame; frees textures unused for a while.
    void NextFrame();
    size_t cachedCount() const { return blocks_.size(); }

private:
    struct Entry {
        std::string text;
        int size = 0;
        FontStyle style = FontStyle::Regular;
        int wrapWidth = 0;
        HorizontalAlign align = HorizontalAlign::Center;
        Block block;
        uint64_t lastUsed = 0;
    };

    TTF_Font* Font(int pixelSize, FontStyle style);
    Block Render(std::string_view text, TTF_Font* font, int wrapWidth, HorizontalAlign align);

    SDL_Renderer* renderer_ = nullptr;
    FontFiles files_;
    bool ttfReady_ = false;
    bool warnedFont_ = false;
    std::map<std::pair<int, int>, TTF_Font*> fonts_;
    std::unordered_map<uint64_t, Entry> blocks_;
    uint64_t frame_ = 0;
};

}  // namespace eng
