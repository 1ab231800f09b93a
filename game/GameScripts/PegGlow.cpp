#include "game/GameScripts/PegGlow.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/GameScripts/MatchFeedback.h"
#include "game/GameScripts/Peg.h"

namespace pegfall {

void PegGlow::Start() {
    if (!halo) {
        eng::Log::Warning("PegGlow: no halo to show on {0}", gameObject().name);
        SetEnabled(false);
        return;
    }
    halo->SetEnabled(false);
    // Rather than look at its peg every frame, the glow rests out of the
    // update pass until the peg's hit wakes it.
    if (peg) {
        peg->glow = this;
        if (!peg->IsHit()) SetUpdating(false);
    }
}

void PegGlow::Update() {
    if (peg && peg->IsHit()) Light();
}

void PegGlow::Light() {
    // Lit once: nothing to watch for afterwards.
    SetEnabled(false);
    if (!halo) return;
    const eng::Color lit = peg && peg->spriteVisual ? peg->spriteVisual->color : halo->color;
    halo->color = lit.WithAlpha(glowAlpha);
    if (MatchFeedback* feedback = MatchFeedback::Find(scene())) feedback->PegLit(transform().position(), lit);
    halo->SetEnabled(true);
    // The first breath takes in this frame's step of game time: the halo
    // is already on its way up when it is first drawn.
    const eng::Time& time = engine().time;
    halo->breath = {breathScale, breathSeconds, eng::Ease::InOutSine, time.time - time.deltaTime};
}

}  // namespace pegfall
