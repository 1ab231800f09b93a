/*
 * Turns text into white textures and keeps them under a hash of the text and its layout. A request
 * goes through Get, which rounds the size, looks up the hash, and on a miss opens the font, breaks
 * the text into lines and renders them onto one canvas. The cache owns the textures and fonts, so
 * a returned block is borrowed: a later Get that collides, a sweep in NextFrame or the destructor
 * can destroy its texture. NextFrame drives the ageing, so without it nothing unused is freed. The
 * cache must be destroyed before its renderer, because SDL frees a renderer's textures along with
 * it.
 */
#include "engine/render/SdlTextCache.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Log.h"

namespace eng {

namespace {

constexpr int kMinPixelSize = 1;
constexpr int kMaxPixelSize = 512;
// Frames a texture may go unused before it is freed, and how often to look.
constexpr uint64_t kKeepFrames = 180;
constexpr uint64_t kSweepEvery = 60;

// The hash only finds a candidate; Get compares the stored text and parameters before using it. A
// new layout parameter therefore belongs here, in Entry and in that comparison.
uint64_t HashText(std::string_view text, int size, FontStyle style, int wrapWidth, HorizontalAlign align) {
    // FNV-1a over the text and the layout parameters.
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](uint64_t byte) { h = (h ^ byte) * 1099511628211ull; };
    for (char c : text) mix(static_cast<unsigned char>(c));
    // 0xFF never occurs in valid UTF-8, so it marks where the text ends and the parameters begin.
    mix(0xFF);
    // Feeds both numbers a byte at a time, lowest first: a size of 300 (0x12C) gives 0x2C, then
    // 0x01, then two zeros.
    for (int shift = 0; shift < 32; shift += 8) {
        mix((static_cast<uint32_t>(size) >> shift) & 0xFF);
        mix((static_cast<uint32_t>(wrapWidth) >> shift) & 0xFF);
    }
    mix(static_cast<uint64_t>(style));
    mix(static_cast<uint64_t>(align));
    return h;
}

// Rounding lets nearby sizes share a font and a texture: 16.6 and 17.4 both become 17. The clamp
// raises 0.3, which rounds to 0, to 1 and lowers 900 to 512.
int PixelSize(float fontSize) { return std::clamp(static_cast<int>(std::lround(fontSize)), kMinPixelSize, kMaxPixelSize); }

// Zero stands for no wrapping, so a wrapping box narrower than half a pixel is raised to 1 and
// still breaks at spaces.
int WrapWidth(const TextCommand& command) {
    return command.wrap ? std::max(1, static_cast<int>(std::lround(command.box.width))) : 0;
}

// A line that cannot be measured counts as 0 wide, so during wrapping it passes as fitting.
int TextWidth(TTF_Font* font, const std::string& line) {
    int w = 0;
    int h = 0;
    if (line.empty() || TTF_SizeUTF8(font, line.c_str(), &w, &h) != 0) return 0;
    return w;
}

// Splits at '\n', then, with a wrap width, breaks each line at spaces so it
// fits (a single word wider than the width keeps its own line).
std::vector<std::string> LayOutLines(std::string_view text, TTF_Font* font, int wrapWidth) {
    std::vector<std::string> lines;
    size_t start = 0;
    // The <= lets one more pass run when the text ends in '\n', so "a\n" gives "a" and an empty
    // line. Empty text gives one empty line.
    while (start <= text.size()) {
        const size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view paragraph = text.substr(start, end - start);
        if (wrapWidth <= 0) {
            lines.emplace_back(paragraph);
        } else {
            std::string current;
            size_t at = 0;
            while (at <= paragraph.size()) {
                // The last word has no space after it; find then returns npos, which min turns
                // into the end of the paragraph.
                const size_t space = std::min(paragraph.find(' ', at), paragraph.size());
                const std::string_view word = paragraph.substr(at, space - at);
                std::string candidate = current.empty() ? std::string(word) : current + " " + std::string(word);
                // Measures the joined line rather than adding up word widths, so the space and any
                // kerning are counted. Spaces at the start of a wrapped line are dropped, since an
                // empty current line takes the next word without one.
                if (!current.empty() && TextWidth(font, candidate) > wrapWidth) {
                    lines.push_back(current);
                    current = std::string(word);
                } else {
                    current = std::move(candidate);
                }
                at = space + 1;
            }
            // Pushed even when empty, so a blank paragraph keeps its height.
            lines.push_back(current);
        }
        start = end + 1;
    }
    return lines;
}

}  // namespace

SdlTextCache::SdlTextCache(SDL_Renderer* renderer, FontFiles files) : renderer_(renderer), files_(std::move(files)) {
    // SDL_ttf counts its initialisations, so each cache can take one.
    ttfReady_ = TTF_Init() == 0;
    if (!ttfReady_) Log::Error("Text cannot be drawn: SDL_ttf did not start ({0})", std::string(TTF_GetError()));
}

SdlTextCache::~SdlTextCache() {
    for (auto& [key, entry] : blocks_)
        if (entry.block.texture) SDL_DestroyTexture(entry.block.texture);
    for (auto& [key, font] : fonts_)
        if (font) TTF_CloseFont(font);
    // Comes after the fonts are closed, since they need the library running, and only balances a
    // TTF_Init that succeeded.
    if (ttfReady_) TTF_Quit();
}

TTF_Font* SdlTextCache::Font(int pixelSize, FontStyle style) {
    const auto key = std::make_pair(pixelSize, static_cast<int>(style));
    // The pointer found may be null, from an earlier open that failed.
    if (auto found = fonts_.find(key); found != fonts_.end()) return found->second;
    const std::string& path = style == FontStyle::Bold ? files_.bold : files_.regular;
    TTF_Font* font = ttfReady_ ? TTF_OpenFont(path.c_str(), pixelSize) : nullptr;
    // One warning covers all sizes and both faces; later failures stay silent.
    if (!font && ttfReady_ && !warnedFont_) {
        Log::Error("Text cannot be drawn: the font '{0}' did not open ({1})", path, std::string(TTF_GetError()));
        warnedFont_ = true;
    }
    // A failed open is remembered too, so it is not retried every frame.
    fonts_[key] = font;
    return font;
}

// Works in two passes: each line is rendered on its own to learn the widest, then all are placed
// on a canvas of that width. Needs a non-null font.
SdlTextCache::Block SdlTextCache::Render(std::string_view text, TTF_Font* font, int wrapWidth, HorizontalAlign align) {
    const std::vector<std::string> lines = LayOutLines(text, font, wrapWidth);
    const int lineSkip = std::max(TTF_FontLineSkip(font), 1);
    std::vector<SDL_Surface*> rendered;
    int width = 0;
    for (const std::string& line : lines) {
        SDL_Surface* surface = line.empty() ? nullptr : TTF_RenderUTF8_Blended(font, line.c_str(), SDL_Color{255, 255, 255, 255});
        if (surface) width = std::max(width, surface->w);
        // Empty or failed lines are stored as null, so the index still gives each line's row.
        rendered.push_back(surface);
    }
    const int height = lineSkip * static_cast<int>(lines.size());
    Block block;
    if (width > 0 && height > 0) {
        SDL_Surface* canvas = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
        if (canvas) {
            SDL_FillRect(canvas, nullptr, 0);
            for (size_t i = 0; i < rendered.size(); ++i) {
                SDL_Surface* line = rendered[i];
                if (!line) continue;
                int x = 0;
                // With a canvas 100 wide and a line of 60, centring starts at 20 and right
                // alignment at 40.
                if (align == HorizontalAlign::Center) x = (width - line->w) / 2;
                else if (align == HorizontalAlign::Right) x = width - line->w;
                SDL_Rect at{x, static_cast<int>(i) * lineSkip, line->w, line->h};
                // Copy the glyph coverage as it is, alpha included.
                SDL_SetSurfaceBlendMode(line, SDL_BLENDMODE_NONE);
                SDL_BlitSurface(line, nullptr, canvas, &at);
            }
            block.texture = SDL_CreateTextureFromSurface(renderer_, canvas);
            // The size is set only along with a texture, so a failure leaves the whole block
            // empty.
            if (block.texture) {
                SDL_SetTextureBlendMode(block.texture, SDL_BLENDMODE_BLEND);
                block.width = width;
                block.height = height;
            }
            SDL_FreeSurface(canvas);
        }
    }
    for (SDL_Surface* surface : rendered)
        if (surface) SDL_FreeSurface(surface);
    return block;
}

SdlTextCache::Block SdlTextCache::Get(std::string_view text, const TextCommand& command) {
    const int size = PixelSize(command.fontSize);
    const int wrapWidth = WrapWidth(command);
    const uint64_t key = HashText(text, size, command.style, wrapWidth, command.horizontal);
    auto found = blocks_.find(key);
    if (found != blocks_.end()) {
        Entry& entry = found->second;
        if (entry.text == text && entry.size == size && entry.style == command.style && entry.wrapWidth == wrapWidth &&
            entry.align == command.horizontal) {
            entry.lastUsed = frame_;
            return entry.block;
        }
        // A hash collision: the newcomer takes the slot.
        if (entry.block.texture) SDL_DestroyTexture(entry.block.texture);
        // The old entry must go, because emplace below does not replace an existing key.
        blocks_.erase(found);
    }
    TTF_Font* font = Font(size, command.style);
    if (!font) return {};
    Entry entry;
    entry.text = std::string(text);
    entry.size = size;
    entry.style = command.style;
    entry.wrapWidth = wrapWidth;
    entry.align = command.horizontal;
    // An empty result is stored as well, so text that fails to render is not tried again on each
    // draw.
    entry.block = Render(text, font, wrapWidth, command.horizontal);
    entry.lastUsed = frame_;
    const Block block = entry.block;
    blocks_.emplace(key, std::move(entry));
    return block;
}

// Uses the same rounding and line breaking as Get, but keeps no result, so every call lays the
// text out again. Empty text measures 0 wide and one line high.
Vec2 SdlTextCache::Measure(std::string_view text, const TextCommand& command) {
    TTF_Font* font = Font(PixelSize(command.fontSize), command.style);
    if (!font) return {};
    const std::vector<std::string> lines = LayOutLines(text, font, WrapWidth(command));
    int width = 0;
    for (const std::string& line : lines) width = std::max(width, TextWidth(font, line));
    return {static_cast<float>(width), static_cast<float>(TTF_FontLineSkip(font) * static_cast<int>(lines.size()))};
}

void SdlTextCache::NextFrame() {
    ++frame_;
    // Only every 60th frame walks the blocks. Fonts are not swept; they stay open until the cache
    // is destroyed.
    if (frame_ % kSweepEvery != 0) return;
    for (auto it = blocks_.begin(); it != blocks_.end();) {
        // Counted with the sweep interval, a block goes 181 to 240 frames after its last use: one
        // last used at frame 60 survives the sweep at 240 (age 180) and goes at 300.
        if (frame_ - it->second.lastUsed > kKeepFrames) {
            if (it->second.block.texture) SDL_DestroyTexture(it->second.block.texture);
            it = blocks_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace eng
