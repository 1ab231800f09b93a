/*
 * Keeps the lists of drawables, cameras, contributors and size listeners, builds one sorted draw
 * list from them and passes it to the backend, which starts as a null one and is never left empty.
 * BeginFrame announces a changed screen size; EndFrame later builds, compares, draws and presents,
 * provided the backend draws pixels. Drawables and cameras are held as raw pointers, so they must
 * be taken out again before their objects die.
 */
#include "engine/render/Renderer.h"

#include <algorithm>
#include <chrono>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Drawable.h"

namespace eng {

Renderer::Renderer(Engine& engine) : engine_(engine), backend_(std::make_unique<NullRenderBackend>()) {
    lastScreen_ = screenSize();
}

Renderer::~Renderer() = default;

// Setting the count to 30 makes the test in RenderFrame 30 + 1 < 30, which fails, so the next
// frame is drawn even if its list equals the last one shown.
void Renderer::SetBackend(std::unique_ptr<RenderBackend> backend) {
    backend_ = backend ? std::move(backend) : std::make_unique<NullRenderBackend>();
    // Nothing of the new backend's is on show yet.
    framesSinceDrawn_ = kRedrawFrames;
}

// Picks by rank among the enabled cameras: a tagged one in the active scene wins at once, then the
// first tagged one in another scene, then the first registered of the rest. An untagged camera
// gains nothing from being in the active scene. With no enabled camera the result is nullptr.
Camera* Renderer::mainCamera() const {
    Scene* active = engine_.activeScene();
    Camera* firstActive = nullptr;
    Camera* firstAny = nullptr;
    for (Camera* camera : cameras_) {
        if (!camera->IsActiveAndEnabled()) continue;
        const bool inActive = &camera->scene() == active;
        if (camera->gameObject().CompareTag(Camera::kMainCameraTag)) {
            if (inActive) return camera;
            if (!firstActive) firstActive = camera;
        }
        if (!firstAny) firstAny = camera;
    }
    return firstActive ? firstActive : firstAny;
}

int Renderer::AddContributor(DrawContributor contributor) {
    const int id = nextContributorId_++;
    contributors_.push_back({id, std::move(contributor)});
    return id;
}

void Renderer::RemoveContributor(int id) {
    std::erase_if(contributors_, [id](const Contributor& c) { return c.id == id; });
}

void Renderer::BuildDrawList() {
    list_.Clear();
    list_.screenSize = screenSize();
    const Camera* camera = mainCamera();
    list_.clearColor = camera ? camera->backgroundColor : Color::Black();
    if (camera) {
        CameraView view = camera->View();
        // A shake moves the picture only (see Camera::Shake).
        view.position = view.position + camera->ShakeOffset();
        DrawContext context{view, list_, art_, pointScratch_};
        for (const Drawable* drawable : drawables_) drawable->Draw(context);
        // Cleared whenever a camera is found, so the warning comes once for each stretch without a
        // camera and not once a frame.
        warnedNoCamera_ = false;
    } else if (!drawables_.empty() && !warnedNoCamera_) {
        Log::Warning("No camera in the running scenes: world objects are not drawn");
        warnedNoCamera_ = true;
    }
    for (auto& contributor : contributors_) contributor.draw(engine_, list_);
    list_.Sort();
    ++framesBuilt_;
}

void Renderer::Submit() { backend_->Draw(list_, art_); }

void Renderer::RenderFrame() {
    BuildDrawList();
    lastFrameSkipped_ = false;
    // SaveFramePng draws the built list itself.
    if (drawOnlyForPictures_) return;
    if (backend_->keepsPresentedFrame()) {
        // After a drawn frame the count is 0, so up to 29 equal frames are skipped and the 30th is
        // drawn. The art revision is compared as well because a repainted picture can leave the
        // list itself unchanged.
        if (framesSinceDrawn_ + 1 < kRedrawFrames && shownArt_ == art_.revision() && list_.SameDrawing(shown_)) {
            ++framesSinceDrawn_;
            ++framesSkipped_;
            lastFrameSkipped_ = true;
            return;
        }
        // Copied into the storage of the last one: no allocation once sizes settle.
        shown_ = list_;
        shownArt_ = art_.revision();
        framesSinceDrawn_ = 0;
    }
    Submit();
    const auto start = std::chrono::steady_clock::now();
    backend_->Present();
    lastPresentSeconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool Renderer::SaveFramePng(const std::string& path) {
    if (!backend_->drawsPixels()) return backend_->SavePng(path);
    Submit();
    return backend_->SavePng(path);
}

void Renderer::BeginFrame(Engine&) {
    // Reset here because a skipped frame never reaches Present, and would otherwise report the
    // wait of an earlier one.
    lastPresentSeconds_ = 0.0;
    const Vec2 screen = screenSize();
    if (screen == lastScreen_) return;
    lastScreen_ = screen;
    // By id, against the live list: a listener may add or remove listeners,
    // and one removed meanwhile (its owner destroyed) must not be called.
    std::vector<int> ids;
    // A listener added during the calls is not in this snapshot, so it hears only of later
    // changes.
    ids.reserve(screenListeners_.size());
    for (const ScreenListener& listener : screenListeners_) ids.push_back(listener.id);
    for (const int id : ids) {
        const auto at = std::find_if(screenListeners_.begin(), screenListeners_.end(),
                                     [id](const ScreenListener& l) { return l.id == id; });
        if (at == screenListeners_.end()) continue;
        // A copy: the call may remove its own entry.
        const std::function<void(Vec2)> call = at->call;
        call(screen);
    }
}

int Renderer::AddScreenSizeListener(std::function<void(Vec2)> listener) {
    const int id = nextScreenListenerId_++;
    screenListeners_.push_back({id, std::move(listener)});
    return id;
}

void Renderer::RemoveScreenSizeListener(int id) {
    std::erase_if(screenListeners_, [id](const ScreenListener& l) { return l.id == id; });
}

void Renderer::EndFrame(Engine&) {
    if (backend_->drawsPixels()) RenderFrame();
}

void Renderer::List(Drawable* drawable) {
    // Listing happens at enable time, which need not follow creation order.
    auto at = std::lower_bound(drawables_.begin(), drawables_.end(), drawable,
                               [](const Drawable* a, const Drawable* b) { return a->creationIndex() < b->creationIndex(); });
    // Listing the same drawable twice leaves a single entry, so it is not drawn twice.
    if (at != drawables_.end() && *at == drawable) return;
    drawables_.insert(at, drawable);
}

// Uses the same binary search as List, so a drawable's creation index must not change while it is
// listed. A drawable that is not listed is ignored.
void Renderer::Unlist(Drawable* drawable) {
    auto at = std::lower_bound(drawables_.begin(), drawables_.end(), drawable,
                               [](const Drawable* a, const Drawable* b) { return a->creationIndex() < b->creationIndex(); });
    if (at != drawables_.end() && *at == drawable) drawables_.erase(at);
}

void Renderer::RegisterCamera(Camera* camera) {
    if (std::find(cameras_.begin(), cameras_.end(), camera) == cameras_.end()) cameras_.push_back(camera);
}

void Renderer::UnregisterCamera(Camera* camera) { std::erase(cameras_, camera); }

}  // namespace eng
