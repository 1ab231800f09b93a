/*
 * Converts between decibel levels and amplitude factors, and keeps a tree of volume groups that
 * callers can also drive through named parameters. A group can only be added under one already in
 * the tree, so parent links always end at "Master" and the walk in Gain() terminates. Nothing is
 * cached: a level set through a parameter or directly on a group counts from the next Gain() call.
 */
#include "engine/audio/AudioMixer.h"

#include <cmath>

#include "engine/core/Log.h"

namespace eng {

float DecibelsToLinear(float decibels) {
    // At -80 dB the formula would still give 0.0001, so the cutoff is what makes silence exact.
    // NaN counts as silence too.
    if (std::isnan(decibels) || decibels <= kSilenceDecibels) return 0.0f;
    return std::pow(10.0f, decibels / 20.0f);
}

float LinearToDecibels(float linear) {
    // Written as a negation so that NaN lands here along with zero and negative factors.
    if (!(linear > 0.0f)) return kSilenceDecibels;
    const float db = 20.0f * std::log10(linear);
    return db < kSilenceDecibels ? kSilenceDecibels : db;
}

// Clamps a level into [-80, +20] dB; false for NaN.
static bool ClampLevel(float& decibels) {
    // NaN has to be caught first: both comparisons below are false for it, so it would pass
    // through unclamped.
    if (std::isnan(decibels)) return false;
    if (decibels < kSilenceDecibels) decibels = kSilenceDecibels;
    if (decibels > kMaxDecibels) decibels = kMaxDecibels;
    return true;
}

void AudioMixerGroup::SetVolumeDecibels(float decibels) {
    if (!ClampLevel(decibels)) {
        Log::Error("The mixer group {0} was given a volume of NaN dB; its volume stays at {1} dB", name_, volumeDb_);
        return;
    }
    volumeDb_ = decibels;
}

float AudioMixerGroup::Gain() const {
    // Adding decibels multiplies the factors, so one pow serves the whole chain: -6, -10 and 0 dB
    // sum to -16 dB, a factor of about 0.158.
    float total = 0.0f;
    for (const AudioMixerGroup* g = this; g; g = g->parent_) {
        // One silent group silences everything routed through it.
        if (g->volumeDb_ <= kSilenceDecibels) return 0.0f;
        // Without the return above, a master at -80 dB over a child at +20 dB would sum to -60 dB
        // and still be heard. The sum itself has no upper clamp.
        total += g->volumeDb_;
    }
    return DecibelsToLinear(total);
}

AudioMixer::AudioMixer(Key, std::string name) : name_(std::move(name)) {
    // master() takes the front group, so this one must stay first.
    groups_.push_back(std::make_unique<AudioMixerGroup>(*this, "Master", nullptr));
}

std::shared_ptr<AudioMixer> AudioMixer::Create(std::string name) {
    return std::make_shared<AudioMixer>(Key{}, std::move(name));
}

AudioMixerGroupPtr AudioMixer::Share(AudioMixerGroup* group) const {
    // Aliasing: the pointer shows the group and owns the mixer, so a source
    // holding only its output group never outlives the tree the group is in.
    return AudioMixerGroupPtr(std::const_pointer_cast<AudioMixer>(shared_from_this()), group);
}

std::vector<AudioMixerGroupPtr> AudioMixer::groups() const {
    std::vector<AudioMixerGroupPtr> out;
    for (const auto& g : groups_) out.push_back(Share(g.get()));
    return out;
}

std::shared_ptr<AudioMixer> AudioMixer::CreateStandard(std::string name) {
    auto mixer = Create(std::move(name));
    // Parents come before children, since AddGroup refuses an unknown parent.
    mixer->AddGroup("Music", "Master");
    mixer->AddGroup("SFX", "Master");
    mixer->AddGroup("UI", "SFX");
    mixer->ExposeVolume("MasterVolume", "Master");
    mixer->ExposeVolume("MusicVolume", "Music");
    mixer->ExposeVolume("SFXVolume", "SFX");
    mixer->ExposeVolume("UIVolume", "UI");
    return mixer;
}

AudioMixerGroupPtr AudioMixer::AddGroup(std::string name, std::string_view parent) {
    // An existing group keeps its place in the tree; the `parent` asked for is ignored.
    if (AudioMixerGroupPtr existing = FindGroup(name)) return existing;
    AudioMixerGroupPtr parentGroup = FindGroup(parent);
    if (!parentGroup) {
        Log::Error("The mixer {0} has no group {1} to put the group {2} under", name_, parent, name);
        return nullptr;
    }
    groups_.push_back(std::make_unique<AudioMixerGroup>(*this, std::move(name), parentGroup.get()));
    return Share(groups_.back().get());
}

AudioMixerGroupPtr AudioMixer::FindGroup(std::string_view name) const {
    for (const auto& g : groups_)
        if (g->name() == name) return Share(g.get());
    return nullptr;
}

bool AudioMixer::ExposeVolume(std::string parameter, std::string_view group) {
    AudioMixerGroupPtr target = FindGroup(group);
    if (!target) {
        Log::Error("The mixer {0} has no group {1} to expose as {2}", name_, group, parameter);
        return false;
    }
    if (FindParameter(parameter)) {
        Log::Error("The mixer {0} already exposes a parameter {1}", name_, parameter);
        return false;
    }
    // A plain pointer suffices because the mixer owns both lists; a shared one would make the
    // mixer keep itself alive.
    parameters_.push_back({std::move(parameter), target.get()});
    return true;
}

// The result points into parameters_, so a later ExposeVolume may invalidate it.
const AudioMixer::Parameter* AudioMixer::FindParameter(std::string_view name) const {
    for (const Parameter& p : parameters_)
        if (p.name == name) return &p;
    return nullptr;
}

bool AudioMixer::HasParameter(std::string_view parameter) const { return FindParameter(parameter) != nullptr; }

bool AudioMixer::SetFloat(std::string_view parameter, float decibels) {
    const Parameter* p = FindParameter(parameter);
    if (!p) {
        Log::Error("The mixer {0} has no exposed parameter {1}", name_, parameter);
        return false;
    }
    // The group's setter refuses NaN as well but returns nothing, so the check here is what lets
    // the caller get false.
    if (std::isnan(decibels)) {
        Log::Error("The mixer parameter {0} was given NaN dB; it stays at {1} dB", parameter, p->group->volumeDecibels());
        return false;
    }
    p->group->SetVolumeDecibels(decibels);
    return true;
}

bool AudioMixer::GetFloat(std::string_view parameter, float& value) const {
    const Parameter* p = FindParameter(parameter);
    if (!p) return false;
    value = p->group->volumeDecibels();
    return true;
}

}  // namespace eng
