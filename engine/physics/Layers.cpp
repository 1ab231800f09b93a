/*
 * Translates between layer numbers and their text labels, and builds bit masks from labels. Every
 * access to the table holds one mutex, and unnamed slots hold empty strings. SetName and Mask
 * resolve names through NameToLayer, which takes that non-recursive lock itself, so neither may
 * hold it during the call.
 */
#include "engine/physics/Layers.h"

#include <array>
#include <mutex>

#include "engine/core/Log.h"

namespace eng::Layers {

namespace {
// The names are one table for the whole program, like the layers
// themselves; engines on several threads read and name them at once.
std::mutex& NamesMutex() {
    static std::mutex mutex;
    return mutex;
}

std::array<std::string, kLayerCount>& Names() {
    static std::array<std::string, kLayerCount> names = [] {
        std::array<std::string, kLayerCount> n;
        n[0] = "Default";
        return n;
    }();
    return names;
}
}  // namespace

void SetName(int layer, std::string name) {
    if (!Valid(layer)) {
        Log::Error("Layer {0} cannot be named: layers are numbered 0 to 31", layer);
        return;
    }
    // Clearing skips the duplicate check, since many layers may be unnamed at once.
    if (!name.empty()) {
        const int existing = NameToLayer(name);
        if (existing >= 0 && existing != layer) {
            Log::Error("Layer name '{0}' is already used by layer {1}", name, existing);
            return;
        }
    }
    const std::lock_guard lock(NamesMutex());
    Names()[static_cast<size_t>(layer)] = std::move(name);
}

int NameToLayer(std::string_view name) {
    // Without this, an empty name would match the first unnamed slot.
    if (name.empty()) return -1;
    const std::lock_guard lock(NamesMutex());
    const auto& names = Names();
    for (int i = 0; i < kLayerCount; ++i)
        if (names[static_cast<size_t>(i)] == name) return i;
    return -1;
}

std::string LayerToName(int layer) {
    if (!Valid(layer)) return {};
    const std::lock_guard lock(NamesMutex());
    // The return value is copied before the lock is released, so later renames cannot touch it.
    return Names()[static_cast<size_t>(layer)];
}

uint32_t Mask(std::initializer_list<std::string_view> names) {
    uint32_t mask = 0;
    for (std::string_view name : names) {
        const int layer = NameToLayer(name);
        if (layer < 0) {
            Log::Warning("Layer '{0}' is not defined; it is left out of the mask", name);
            continue;
        }
        // Names on layers 0 and 3 give 1 | 8 = 9; repeats change nothing.
        mask |= Bit(layer);
    }
    return mask;
}

}  // namespace eng::Layers
