/*
 * Turns match events into short-lived effects: each handler fills in effect definitions and passes
 * them to the effect layer, and draws nothing when there is no layer. Callers reach the component
 * through Find, which remembers its last answer. A catch and a miss format into the same kept
 * strings, so a text must be handed to the layer before the next event overwrites it.
 */
#include "game/GameScripts/MatchFeedback.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/EffectLayer.h"
#include "engine/text/CultureFormat.h"
#include "game/art/GameArt.h"

namespace pegfall {

namespace {

constexpr eng::Color kSumColor = eng::Color::Hex(0xE8F1FF);
constexpr eng::Color kMissColor = eng::Color::Hex(0xB8C7E0);

}  // namespace

MatchFeedback::MatchFeedback() {
    totalText_.reserve(eng::EffectLayer::kTextLength);
    sumText_.reserve(eng::EffectLayer::kTextLength);
}

MatchFeedback* MatchFeedback::Find(const eng::Scene& scene) {
    // The one found last is kept with the engine: a peg lit or a ball caught
    // then costs no search of the whole scene.
    eng::Instances& instances = scene.engine().instances;
    eng::Ref<MatchFeedback> remembered(instances.Get<MatchFeedback>());
    MatchFeedback* found = scene.FindObjectOfType(remembered);
    // Written back only when the answer has changed, which includes nullptr once the scene has no
    // feedback left.
    if (found != instances.Get<MatchFeedback>()) instances.Set(found);
    return found;
}

void MatchFeedback::PegLit(eng::Vec3 position, eng::Color color) {
    eng::EffectLayer* layer = effects.Get();
    if (!layer) return;
    eng::FlashDef flash;
    flash.position = position;
    // Halfway to white, so the flash is paler than the sparks, which keep the peg's lit colour.
    flash.color = eng::Lerp(color, eng::Color::White(), 0.5f);
    flash.fromSize = 0.4f;
    flash.toSize = 1.3f;
    flash.seconds = 0.28f;
    layer->SpawnFlash(flash);
    eng::SparkBurstDef sparks;
    sparks.position = position;
    sparks.color = color;
    sparks.count = 10;
    sparks.minSpeed = 2.5f;
    sparks.maxSpeed = 5.5f;
    sparks.seconds = 0.45f;
    layer->SpawnSparks(sparks);
}

void MatchFeedback::BallCaught(eng::Vec3 mouth, int pegs, int pointsPerPeg, int multiplier, eng::Color color) {
    eng::EffectLayer* layer = effects.Get();
    if (!layer) return;
    // The first factor is widened before multiplying, so the whole product is computed in long
    // long: 12 pegs × 10 × 5 gives 600.
    const long long points = static_cast<long long>(pegs) * pointsPerPeg * multiplier;
    eng::FormatCultureInto(totalText_, "+{0:N0}", points);
    eng::FormatCultureInto(sumText_, "{0} pegs \u00D7 {1} \u00D7 {2}", pegs, pointsPerPeg, multiplier);
    const std::string& total = totalText_;
    const std::string& sum = sumText_;
    // The bigger the catch, the bigger the number.
    const float weight = std::min(1.0f, static_cast<float>(points) / 1500.0f);
    eng::FloatingTextDef big;
    big.position = {mouth.x, mouth.y + 0.55f, 0.0f};
    big.text = total;
    big.color = eng::Lerp(eng::Color::White(), color, 0.55f);
    // 600 points give a weight of 600 / 1500 = 0.4 and a size of 0.65 + 0.18 = 0.83; from 1500
    // points on the size stays at 1.1.
    big.size = 0.65f + 0.45f * weight;
    big.rise = 2.2f;
    big.seconds = 1.6f;
    // A catch worth nothing (no peg lit) shows no number, only its sparks.
    if (points > 0) layer->SpawnText(big);
    if (pegs > 0) {
        eng::FloatingTextDef detail;
        // The sum starts 0.45 units below the total, a moment later and with a smaller rise, so
        // the two lines draw apart instead of overlapping.
        detail.position = {mouth.x, mouth.y + 0.1f, 0.0f};
        detail.text = sum;
        detail.color = kSumColor;
        detail.size = 0.32f;
        detail.rise = 1.6f;
        detail.seconds = 1.6f;
        detail.delay = 0.08f;
        layer->SpawnText(detail);
    }
    eng::SparkBurstDef sparks;
    sparks.position = mouth;
    sparks.color = color;
    // A multiplier of 5 gives 24 sparks; the cap at 10 holds the burst to 34 however high the
    // multiplier goes.
    sparks.count = 14 + 2 * std::min(multiplier, 10);
    sparks.arc = 110.0f;
    sparks.direction = 90.0f;
    sparks.minSpeed = 3.0f;
    sparks.maxSpeed = 7.0f + 3.0f * weight;
    sparks.seconds = 0.8f;
    layer->SpawnSparks(sparks);
    eng::FlashDef flash;
    flash.position = mouth;
    flash.color = color.WithAlpha(0.8f);
    flash.fromSize = 0.8f;
    flash.toSize = 3.0f + 2.0f * weight;
    flash.seconds = 0.45f;
    layer->SpawnFlash(flash);
    // The shake grows with the same weight: 600 points give 0.12 × (0.6 + 0.24), about 0.1, and a
    // full weight gives 0.144.
    if (points >= bigCatchPoints)
        if (eng::Camera* view = camera.Get()) view->Shake(shakeAmplitude * (0.6f + 0.6f * weight), shakeSeconds);
}

void MatchFeedback::BallMissed(eng::Vec3 position, int pegs, int pointsPerPeg) {
    eng::EffectLayer* layer = effects.Get();
    if (!layer || pegs <= 0) return;
    eng::FormatCultureInto(totalText_, "+{0:N0}", static_cast<long long>(pegs) * pointsPerPeg);
    const std::string& total = totalText_;
    // A ball that dropped out of sight shows its points just above the buckets.
    float lowest = position.y;
    if (const eng::Camera* view = camera.Get()) {
        const eng::CameraView v = view->View();
        // The lower edge of the view at the depth of the board (z = 0), raised by 1.9 units. With
        // the camera at y = 0 and a half height of 5 the floor is -3.1: a ball lost at -6 shows
        // its points at -3.1, one at -2 keeps its own height. Without a camera the ball's height
        // is used unchanged.
        lowest = v.position.y - v.HalfHeightAt(std::abs(v.position.z)) + 1.9f;
    }
    eng::FloatingTextDef text;
    text.position = {position.x, std::max(position.y, lowest), 0.0f};
    text.text = total;
    text.color = kMissColor;
    text.size = 0.5f;
    text.rise = 1.4f;
    text.seconds = 1.2f;
    layer->SpawnText(text);
}

void MatchFeedback::ExtraBall(eng::Vec3 position, int balls) {
    // Played ahead of the layer check, so the sound is heard even where nothing can be drawn.
    if (speaker && extraBallSound) speaker->PlayOneShot(extraBallSound);
    eng::EffectLayer* layer = effects.Get();
    if (!layer) return;
    char label[24];
    // The longest int takes 11 characters, so sign, number, word and terminator need at most 18 of
    // the 24.
    std::snprintf(label, sizeof label, "+%d Ball", balls);
    eng::FloatingTextDef text;
    text.position = {position.x, position.y + 0.3f, 0.0f};
    text.text = label;
    text.color = art::kGold;
    text.size = 0.7f;
    text.rise = 2.4f;
    text.seconds = 1.5f;
    layer->SpawnText(text);
    eng::FlashDef ring;
    ring.position = position;
    ring.color = art::kGold;
    ring.fromSize = 0.9f;
    ring.toSize = 2.6f;
    ring.seconds = 0.5f;
    layer->SpawnFlash(ring);
    eng::SparkBurstDef sparks;
    sparks.position = position;
    sparks.color = art::kGold;
    sparks.count = 18;
    sparks.seconds = 0.6f;
    layer->SpawnSparks(sparks);
}

}  // namespace pegfall
