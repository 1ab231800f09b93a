/*
 * Counts the draw lists it receives without drawing them, and answers SavePng with a logged error
 * and false.
 */
#include "engine/render/RenderBackend.h"

#include "engine/core/Log.h"

namespace eng {

void NullRenderBackend::Draw(const DrawList&, ArtLibrary&) { ++submitted_; }

bool NullRenderBackend::SavePng(const std::string& path) {
    Log::Error("Cannot save '{0}': the null renderer draws no pixels", path);
    return false;
}

}  // namespace eng
