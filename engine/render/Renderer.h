#pragma once
// The renderer: the engine service that turns the running scenes into one
// DrawList a frame and hands it to a backend, at the frame's last step
// (EngineService::EndFrame, after deferred destruction, so nothing destroyed
// this frame is drawn).
//
// A frame is built in this order: the screen is cleared to the main camera's
// background colour; every listed world drawable (sprites, lines, particle
// effects, world text) of the persistent and the active scene adds its
// commands in creation order, converted to pixels by the main camera; then
// the contributors (the UI canvases) add theirs. The list is then sorted by
// layer, order and addition, and drawn.
//
// With the null backend (the default) no frame is built at all: simulations
// pay nothing for drawing. The screen size comes from the backend.
//
// Usage:
//   auto& renderer = engine.Service<Renderer>();
//   renderer.SetBackend(std::make_unique<OffscreenRenderBackend>(540, 960));
//   engine.Frame(1 / 60.f);            // builds, draws and presents
//   renderer.SaveFramePng("frame.png");

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/render/ArtLibrary.h"
#include "engine/render/DrawList.h"
#include "engine/render/RenderBackend.h"

namespace eng {

class Camera;
class Drawable;

class Renderer : public EngineService {
public:
    explicit Renderer(Engine& engine);
    ~Renderer() override;

    // Replaces the backend (nullptr restores the null backend).
    void SetBackend(std::unique_ptr<RenderBackend> backend);
    RenderBackend& backend() const { return *backend_; }

    ArtLibrary& art() { return art_; }

    // The screen in pixels: the backend's output size.
    Vec2 screenSize() const { return backend_->OutputSize(); }

    // Adds a listener called with the new size whenever the screen size
    // changes (a resized window, a new backend), at the start of the frame
    // that first sees it, so layouts (the UI canvases, the play field) can
    // follow before anything else runs. Not called for the size at
    // subscription: read screenSize() then. The returned id removes it again;
    // a listener removed while sizes are being announced is not called.
    int AddScreenSizeListener(std::function<void(Vec2)> listener);
    void RemoveScreenSizeListener(int id);
    size_t screenSizeListenerCount() const { return screenListeners_.size(); }

    // The main camera (see Camera::Main), or nullptr.
    Camera* mainCamera() const;

    // Adds something that draws after the world every frame (the UI); the
    // returned id removes it again.
    int AddContributor(DrawContributor contributor);
    void RemoveContributor(int id);

    // Builds the frame's list from the scenes (also with the null backend).
    void BuildDrawList();
    // Draws the built list with the backend, without presenting it.
    void Submit();
    // Builds, draws and presents one frame. Into a window, a frame that is
    // the same picture as the one on show is neither drawn nor presented
    // (an idle screen costs no drawing), though never for long: one frame
    // in kRedrawFrames is drawn anyway, so a window the system uncovered
    // shows its picture again soon after.
    void RenderFrame();
    static constexpr int kRedrawFrames = 30;
    // Headless pictures: every frame is still built (what draws, and the
    // effects that live only while something draws, go on as in a window),
    // but pixels are drawn only when a picture is saved.
    void SetDrawOnlyForPictures(bool on) { drawOnlyForPictures_ = on; }
    // Frames that were the picture on show and so not drawn, since start-up.
    uint64_t framesSkipped() const { return framesSkipped_; }
    // Whether the last frame was skipped so (nothing waited for the display).
    bool lastFrameSkipped() const { return lastFrameSkipped_; }
    // The last built list.
    const DrawList& drawList() const { return list_; }
    // Frames built since start-up.
    uint64_t framesBuilt() const { return framesBuilt_; }
    // The seconds the last frame's present took: with vsync mostly the wait
    // for the display, which a measure of the frame's own work leaves out.
    double lastPresentSeconds() const { return lastPresentSeconds_; }

    // Writes the last built frame as a PNG (drawing it again first, so a
    // window's presented buffer is never read back). False, with an error
    // logged, for the null backend or a failed write.
    bool SaveFramePng(const std::string& path);

    void BeginFrame(Engine& engine) override;
    void EndFrame(Engine& engine) override;

    // Called by drawables and cameras as they become active and inactive.
    void List(Drawable* drawable);
    void Unlist(Drawable* drawable);
    void RegisterCamera(Camera* camera);
    void UnregisterCamera(Camera* camera);
    size_t listedCount() const { return drawables_.size(); }

private:
    double lastPresentSeconds_ = 0.0;
    bool drawOnlyForPictures_ = false;
    // The list on show in the window and the art it was drawn with.
    DrawList shown_;
    uint64_t shownArt_ = 0;
    int framesSinceDrawn_ = 0;
    uint64_t framesSkipped_ = 0;
    bool lastFrameSkipped_ = false;
    struct Contributor {
        int id = 0;
        DrawContributor draw;
    };
    struct ScreenListener {
        int id = 0;
        std::function<void(Vec2)> call;
    };

    Engine& engine_;
    std::unique_ptr<RenderBackend> backend_;
    ArtLibrary art_;
    DrawList list_;
    // Listed drawables, kept in creation order.
    std::vector<Drawable*> drawables_;
    std::vector<Camera*> cameras_;
    std::vector<Contributor> contributors_;
    std::vector<ScreenListener> screenListeners_;
    std::vector<Vec2> pointScratch_;
    int nextContributorId_ = 1;
    int nextScreenListenerId_ = 1;
    uint64_t framesBuilt_ = 0;
    Vec2 lastScreen_{};
    bool warnedNoCamera_ = false;
};

}  // namespace eng
