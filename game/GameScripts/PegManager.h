#pragma once
// The game scene's peg registry. It keeps the list of the board's pegs for the
// match's progress count, and after every shot runs the clearing sequence:
// the pegs the ball lit are removed one after another with a short stagger
// and a particle burst each, and once the last removal is over the cannon is
// re-armed. The cannon is re-armed only here, so this sets the pace of play.

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"

namespace pegfall {

class CannonControllerMobile;
class Peg;

class PegManager : public eng::Component {
public:
    // Authored settings.
    // Wait after the ball leaves play before the first peg is removed.
    float delayBeforeAnimation = 0.2f;
    float delayBetweenPegs = 0.05f;
    // Last wait before the cannon is re-armed.
    float delayBeforeNextShot = 0.3f;
    bool useRandomOrder = false;
    // Removes from the screen centre outwards; only without useRandomOrder.
    bool animateFromCenter = false;
    // A particle effect spawned at each removed peg.
    eng::Template destructionParticleTemplate;
    bool useParticles = true;
    float particleDestroyDelay = 2.0f;

    // Run-time state. The list may hold pegs destroyed meanwhile (their Refs
    // read empty); the operations drop them where they say so. Others read
    // it; it changes through the functions below.
    std::vector<eng::Ref<Peg>> allPegs;
    bool isAnimatingDestruction = false;

    void RefreshPegList();
    // Drops absent pegs and returns how many remain, hit or not.
    int32_t GetRemainingPegCount();
    // Present pegs of the list that are hit.
    int32_t GetHitPegCount() const;
    void AddPeg(Peg* peg);
    void RemovePeg(Peg* peg);
    // Starts the clearing sequence unless one is running.
    void OnBallDestroyed();
    // Re-arms the scene's cannon, if there is one.
    void NotifyCannonReady();
    void SpawnDestructionParticles(eng::Vec3 position, eng::Vec3 rotation);

    void Start() override;
    void OnDestroy() override;

private:
    // The scene and its search count when the list was last made from the
    // scene, and whether the list changed since: a refresh with neither
    // changed would make the same list again.
    const eng::Scene* listedIn_ = nullptr;
    unsigned long long listedAt_ = 0;
    bool listChanged_ = true;

    eng::Routine ClearingSequence();
    std::vector<eng::Ref<Peg>> CollectLitPegs() const;
    void OrderForRemoval(std::vector<eng::Ref<Peg>>& pegs) const;
    void ShuffleInPlace(std::vector<eng::Ref<Peg>>& pegs) const;
    void SortFromCenter(std::vector<eng::Ref<Peg>>& pegs) const;
    void RemoveOne(const eng::Ref<Peg>& peg);
    void PruneAbsentAndHit();

    // The scene's cannon, found at the first re-arming and remembered.
    eng::Ref<CannonControllerMobile> cannon_;
};

}  // namespace pegfall
