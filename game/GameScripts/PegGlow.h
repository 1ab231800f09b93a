#pragma once
// The glow of a lit peg: a soft halo behind the peg that appears in the peg's
// lit colour when a ball lights it, and breathes (grows and shrinks) while the
// peg stays lit, so the pegs a shot has touched read at a glance until the
// clearing removes them. Once lit it stops looking: a peg is lit only once.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/render/SpriteRenderer.h"

namespace pegfall {

class Peg;

class PegGlow : public eng::Component {
public:
    // Authored settings.
    float glowAlpha = 0.8f;
    // The halo's size at the top of a breath, as a share of its authored size.
    float breathScale = 1.3f;
    // Seconds from small to large.
    float breathSeconds = 0.45f;
    // Authored references.
    eng::Ref<Peg> peg;
    eng::Ref<eng::SpriteRenderer> halo;

    void Start() override;
    void Update() override;
    // Shows the halo in the peg's present colour and starts its breathing,
    // which the halo's sprite works out from the game clock when drawn.
    void Light();
};

}  // namespace pegfall
