#include "engine/render/Drawable.h"

#include <atomic>

#include "engine/core/Engine.h"
#include "engine/render/Renderer.h"

namespace eng {

namespace {
// Engines on several threads make drawables at once; only the order of the
// indices within one engine matters, and each thread's are increasing.
std::atomic<uint64_t> nextCreationIndex{1};
}  // namespace

Drawable::Drawable() : creationIndex_(nextCreationIndex.fetch_add(1, std::memory_order_relaxed)) {}

Drawable::~Drawable() {
    if (listedWith_)
        if (Renderer* renderer = listedWith_->FindService<Renderer>()) renderer->Unlist(this);
}

void Drawable::OnEnable() {
    listedWith_ = &engine();
    engine().Service<Renderer>().List(this);
}

void Drawable::OnDisable() {
    if (!listedWith_) return;
    if (Renderer* renderer = listedWith_->FindService<Renderer>()) renderer->Unlist(this);
    listedWith_ = nullptr;
}

}  // namespace eng
