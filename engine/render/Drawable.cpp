#include "engine/render/Drawable.h"

#include "engine/core/Engine.h"
#include "engine/render/Renderer.h"

namespace eng {

namespace {
// The program is single-threaded (everything runs on the main thread).
uint64_t nextCreationIndex = 1;
}  // namespace

Drawable::Drawable() : creationIndex_(nextCreationIndex++) {}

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
