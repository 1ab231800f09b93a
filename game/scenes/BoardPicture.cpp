/*
 * Renders board files to one PNG, laid out as a grid when there are several. RenderBoardPicture
 * checks the total size, loads all the boards, then has DrawBoard run the real game scene for each
 * in an engine of its own and copies the offscreen picture into its cell of the sheet. A failure
 * at any of these steps returns false with the reason in problem, and the PNG is written only
 * after the last board is drawn.
 */
#include "game/scenes/BoardPicture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/OffscreenRenderBackend.h"
#include "engine/render/Renderer.h"
#include "game/GameScripts/BoardFile.h"
#include "game/GameScripts/BoardTemplate.h"
#include "game/GameScripts/LevelLayoutManager.h"
#include "game/scenes/GameScene.h"
#include "game/scenes/SceneNames.h"

namespace pegfall {

namespace {

// Frames before the picture: the board is placed at the scene start, and its
// elements take their start positions on the frame after.
constexpr int kSettleFrames = 3;
constexpr float kFrameTime = 1.0f / 60.0f;
// Already in the sheet's ARGB8888 layout, so SDL_FillRect takes it without mapping: opaque, red
// 0x10, green 0x15, blue 0x22.
constexpr Uint32 kSheetBackground = 0xFF101522;

// Lets the sheet be freed on each return path, early failures included.
struct SurfaceDeleter {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// Draws one board in the game scene; the picture stays in the returned
// engine's offscreen backend.
std::unique_ptr<eng::Engine> DrawBoard(const BoardDefinition& board, const BoardPictureOptions& options) {
    auto engine = std::make_unique<eng::Engine>();
    auto& renderer = engine->Service<eng::Renderer>();
    renderer.SetBackend(std::make_unique<eng::OffscreenRenderBackend>(options.width, options.height));
    // The template gets a shared copy of the board, so it does not depend on the caller's
    // reference staying valid.
    LayoutTemplate layout = BoardLayoutTemplate(std::make_shared<const BoardDefinition>(board));
    // Registering only stores this builder; it runs when the scene is loaded below, which is why
    // it captures the layout by value.
    engine->scenes.Register(game::SceneNames::Game, game::SceneIndices::Game, [layout](eng::Scene& scene) {
        BuildGameScene(scene);
        // The developer's way to show one board: no draw, just this one.
        for (LevelLayoutManager* manager : scene.FindObjectsOfType<LevelLayoutManager>()) {
            manager->layoutTemplates = {layout};
            manager->loadRandomLayoutOnStart = false;
            manager->specificLayoutIndex = 0;
            manager->OnValidate();
        }
    });
    engine->scenes.LoadSceneNow(game::SceneNames::Game);
    engine->RunFrames(kSettleFrames, kFrameTime);
    return engine;
}

// The cast holds only for engines from DrawBoard, which installs this backend. The surface belongs
// to the backend, so the caller must not free it and must keep the engine alive while using it.
SDL_Surface* PictureOf(eng::Engine& engine) {
    return static_cast<eng::OffscreenRenderBackend&>(engine.Service<eng::Renderer>().backend()).surface();
}

}  // namespace

bool RenderBoardPicture(const std::vector<std::filesystem::path>& files, const std::filesystem::path& out,
                        const BoardPictureOptions& options, std::string& problem) {
    if (files.empty()) {
        problem = "no board file was given";
        return false;
    }
    // The sheet and each board's picture are held whole: their size is
    // checked before anything is drawn.
    {
        // Counted in 64 bits so that large sizes reach the limit check below instead of
        // overflowing an int on the way.
        const int64_t count = static_cast<int64_t>(files.size());
        const int64_t columns = std::clamp<int64_t>(options.columns, 1, count);
        // Rounds up: 7 boards in 3 columns give (7 + 2) / 3 = 3 rows, the last one partly empty.
        const int64_t rows = (count + columns - 1) / columns;
        // A single board gets no border, so its picture is exactly the requested size.
        const int64_t gap = count == 1 ? 0 : std::max(0, options.gap);
        // Gaps run between the columns and along both edges: 3 columns of 540 with a gap of 10
        // make 1620 + 40 = 1660.
        const int64_t width = columns * options.width + (columns + 1) * gap;
        const int64_t height = rows * options.height + (rows + 1) * gap;
        if (options.width < 1 || options.height < 1 || width * height > kMaxPicturePixels) {
            problem = eng::Format("the picture would be {0} x {1} pixels, more than the {2} allowed; ask for a smaller "
                                  "--size or fewer --columns",
                                  width, height, kMaxPicturePixels);
            return false;
        }
    }
    // All files are loaded before any is drawn, so a bad last file fails without the cost of
    // rendering the others.
    std::vector<BoardDefinition> boards;
    for (const std::filesystem::path& file : files) {
        BoardLoadResult result = LoadBoardFile(file);
        if (!result.board) {
            problem = "board file " + result.error->ToString();
            return false;
        }
        for (const BoardProblem& warning : result.warnings) eng::Log::Warning("Board file {0}", warning.ToString());
        boards.push_back(std::move(*result.board));
    }

    // Repeats the arithmetic of the size check in the int SDL takes; change both together, or the
    // size checked is no longer the size allocated.
    const int count = static_cast<int>(boards.size());
    const int columns = std::clamp(options.columns, 1, count);
    const int rows = (count + columns - 1) / columns;
    const int gap = count == 1 ? 0 : std::max(0, options.gap);
    Surface sheet(SDL_CreateRGBSurfaceWithFormat(0, columns * options.width + (columns + 1) * gap,
                                                 rows * options.height + (rows + 1) * gap, 32,
                                                 SDL_PIXELFORMAT_ARGB8888));
    if (!sheet) {
        problem = std::string("cannot make the picture: ") + SDL_GetError();
        return false;
    }
    SDL_FillRect(sheet.get(), nullptr, kSheetBackground);
    for (int i = 0; i < count; ++i) {
        // The engine lives for one pass of the loop, long enough for the copy below, so only one
        // board's picture is held beside the sheet.
        std::unique_ptr<eng::Engine> engine = DrawBoard(boards[static_cast<size_t>(i)], options);
        SDL_Surface* picture = PictureOf(*engine);
        if (!picture) {
            problem = "the offscreen renderer made no picture";
            return false;
        }
        // Fills row by row: with 3 columns, cells of 540 x 960 and a gap of 10, board 4 is in
        // column 1, row 1, at x = 10 + 550 = 560, y = 10 + 970 = 980.
        SDL_Rect at{gap + (i % columns) * (options.width + gap), gap + (i / columns) * (options.height + gap),
                    options.width, options.height};
        SDL_BlitSurface(picture, nullptr, sheet.get(), &at);
    }
    if (IMG_SavePNG(sheet.get(), out.string().c_str()) != 0) {
        problem = "cannot write " + out.string() + ": " + IMG_GetError();
        return false;
    }
    return true;
}

}  // namespace pegfall
