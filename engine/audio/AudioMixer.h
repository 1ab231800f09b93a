#pragma once
// An audio mixer: a tree of groups under "Master", each with a volume in
// decibels, and named parameters exposed to scripts (SetFloat/GetFloat by
// name, e.g. "MusicVolume"), each driving one group's volume.
//
// Levels are in decibels: 0 dB leaves a sound as it is, -6.02 dB halves its
// amplitude, and a level at or below kSilenceDecibels (-80 dB) is silence.
// A group's gain is the product of its own and its ancestors' gains; when
// their levels add up to -80 dB or less the group is silent too.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

constexpr float kSilenceDecibels = -80.0f;
constexpr float kMaxDecibels = 20.0f;

// Amplitude factor of a level: 10^(dB/20), and exactly 0 at or below -80 dB
// (also for -infinity, which is what 20 × log10(0) gives).
float DecibelsToLinear(float decibels);
// Level of an amplitude factor: 20 × log10(linear), and -80 dB for 0 or any
// factor quieter than that.
float LinearToDecibels(float linear);

class AudioMixer;

class AudioMixerGroup {
public:
    AudioMixerGroup(AudioMixer& mixer, std::string name, AudioMixerGroup* parent)
        : mixer_(&mixer), name_(std::move(name)), parent_(parent) {}

    const std::string& name() const { return name_; }
    AudioMixerGroup* parent() const { return parent_; }
    AudioMixer& mixer() const { return *mixer_; }

    float volumeDecibels() const { return volumeDb_; }
    // Clamped to [-80, +20] dB; NaN is refused with an error.
    void SetVolumeDecibels(float decibels);
    // The amplitude factor of this group and its ancestors together.
    float Gain() const;

private:
    AudioMixer* mixer_ = nullptr;
    std::string name_;
    AudioMixerGroup* parent_ = nullptr;
    float volumeDb_ = 0.0f;
};

using AudioMixerGroupPtr = std::shared_ptr<AudioMixerGroup>;

class AudioMixer : public std::enable_shared_from_this<AudioMixer> {
public:
    // A mixer with only its "Master" group.
    static std::shared_ptr<AudioMixer> Create(std::string name);
    // The mixer every scene shares unless it makes its own: Master, with
    // Music and SFX under it and UI under SFX (so the effects level covers
    // clicks too); "MasterVolume", "MusicVolume", "SFXVolume" and "UIVolume"
    // are exposed on them.
    static std::shared_ptr<AudioMixer> CreateStandard(std::string name = "Mixer");

    // Mixers live in shared pointers (Create, CreateStandard): the groups
    // handed out keep their mixer alive.
    struct Key {
        explicit Key() = default;
    };
    AudioMixer(Key, std::string name);
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    const std::string& name() const { return name_; }

    // Adds a group under `parent` (by name); returns the existing group when
    // the name is taken, or nullptr with an error when the parent is unknown.
    // A group pointer keeps its whole mixer alive.
    AudioMixerGroupPtr AddGroup(std::string name, std::string_view parent = "Master");
    // The group of that name, or nullptr.
    AudioMixerGroupPtr FindGroup(std::string_view name) const;
    AudioMixerGroupPtr master() const { return Share(groups_.front().get()); }
    // Every group, "Master" first, in the order they were added.
    std::vector<AudioMixerGroupPtr> groups() const;

    // Exposes the volume of a group under a parameter name. Returns false
    // (with an error) when the group is unknown or the name is taken.
    bool ExposeVolume(std::string parameter, std::string_view group);

    // Sets an exposed parameter, in decibels. A level at or below -80 dB
    // (-infinity included) is stored as -80 dB, silence; above +20 dB it is
    // clamped to +20. NaN or an unknown name is refused: false and an error.
    bool SetFloat(std::string_view parameter, float decibels);
    // Reads an exposed parameter; false (and `value` untouched) when unknown.
    bool GetFloat(std::string_view parameter, float& value) const;
    // Whether a parameter of that name is exposed.
    bool HasParameter(std::string_view parameter) const;

private:
    struct Parameter {
        std::string name;
        AudioMixerGroup* group = nullptr;
    };
    const Parameter* FindParameter(std::string_view name) const;
    AudioMixerGroupPtr Share(AudioMixerGroup* group) const;

    std::string name_;
    std::vector<std::unique_ptr<AudioMixerGroup>> groups_;
    std::vector<Parameter> parameters_;
};

}  // namespace eng
