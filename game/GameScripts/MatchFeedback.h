#pragma once
// What a player sees and hears where things happen in a match, beyond what
// the match's own components show: sparks and a flash where a peg lights,
// the points of a catch rising from the bucket with the sum that made them
// (a shake of the picture for big ones), the pegs of a miss where the ball
// left, and "+1 Ball" rising from the hoop with a sound of its own.
//
// It is cosmetic through and through: it draws through an EffectLayer, shakes
// only the drawn picture, takes its randomness from the layer's own stream
// and changes nothing a match is made of. It sits on the match object (a
// component, not an object of its own) and is found at the moment of use (a
// search of the scene, remembered until its answer is gone), so a scene
// without it simply shows less.

#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace eng {
class AudioSource;
class Camera;
class EffectLayer;
class Scene;
}  // namespace eng

namespace pegfall {

class MatchFeedback : public eng::Component {
public:
    MatchFeedback();

    // Authored settings.
    // A catch worth at least this many points shakes the picture.
    int bigCatchPoints = 500;
    float shakeAmplitude = 0.12f;
    float shakeSeconds = 0.35f;
    // Authored references.
    eng::Ref<eng::EffectLayer> effects;
    eng::Ref<eng::Camera> camera;
    eng::Ref<eng::AudioSource> speaker;
    eng::AudioClipPtr extraBallSound;

    // The scene's feedback, or nullptr.
    static MatchFeedback* Find(const eng::Scene& scene);

    // A peg lit at `position` in its lit colour.
    void PegLit(eng::Vec3 position, eng::Color color);
    // A catch in a bucket whose mouth is at `mouth`: pegs × points per peg × multiplier.
    void BallCaught(eng::Vec3 mouth, int pegs, int pointsPerPeg, int multiplier, eng::Color color);
    // A ball that left play uncaught at `position`, having scored its pegs at × 1.
    void BallMissed(eng::Vec3 position, int pegs, int pointsPerPeg);
    // A pass through the hoop at `position`, worth `balls` extra balls.
    void ExtraBall(eng::Vec3 position, int balls);

private:
    // The catch texts are formatted into these kept strings (the effect layer
    // copies them into its own pool), so a catch costs no allocation: they
    // have room for the longest text the pool shows from the start.
    std::string totalText_;
    std::string sumText_;
};

}  // namespace pegfall
