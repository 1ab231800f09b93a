/*
 * Keeps the list of the scene's pegs and clears the lit ones after a ball is gone. OnBallDestroyed
 * starts a coroutine that waits, collects and orders the lit pegs, removes them one by one on a
 * tween timeline, prunes the list and then tells the cannon. isAnimatingDestruction holds off a
 * second run until the first has ended. The list holds Refs that can turn empty when a peg is
 * destroyed, so its readers check each one.
 */
#include "game/GameScripts/PegManager.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/tween/TweenRunner.h"
#include "game/GameScripts/CannonControllerMobile.h"
#include "game/GameScripts/Peg.h"

namespace pegfall {

void PegManager::Start() { RefreshPegList(); }

void PegManager::OnDestroy() {
    // The clearing sequence's timeline targets the registry; it must not run on.
    engine().tweens.Kill(this);
}

// Searches the scene again only if the list was edited, the scene is another one or its
// searchChanges() value has moved; otherwise the list stands. A new search replaces the whole
// list, hand-made additions and removals included.
void PegManager::RefreshPegList() {
    const eng::Scene& here = scene();
    if (listChanged_ || listedIn_ != &here || listedAt_ != here.searchChanges()) {
        allPegs.clear();
        for (Peg* peg : here.FindObjectsOfType<Peg>()) allPegs.emplace_back(peg);
        listedIn_ = &here;
        listedAt_ = here.searchChanges();
        listChanged_ = false;
    }
    eng::Log::Info("Found {0} pegs in scene", static_cast<int>(allPegs.size()));
}

// Drops the empty Refs before counting, so asking for the count can change the list. Lit pegs
// still count until they are pruned.
int32_t PegManager::GetRemainingPegCount() {
    if (std::erase_if(allPegs, [](const eng::Ref<Peg>& peg) { return !peg; }) > 0) listChanged_ = true;
    return static_cast<int32_t>(allPegs.size());
}

int32_t PegManager::GetHitPegCount() const {
    return static_cast<int32_t>(
        std::count_if(allPegs.begin(), allPegs.end(), [](const eng::Ref<Peg>& peg) { return peg && peg->isHit; }));
}

void PegManager::AddPeg(Peg* peg) {
    if (!peg) {
        eng::Log::Warning("PegManager.AddPeg was given no peg; nothing is added");
        return;
    }
    if (std::find(allPegs.begin(), allPegs.end(), peg) != allPegs.end()) return;
    allPegs.emplace_back(peg);
    // An edit made here goes past the scene search, so the next refresh must not trust the stored
    // list.
    listChanged_ = true;
}

void PegManager::RemovePeg(Peg* peg) {
    if (!peg) return;
    auto found = std::find(allPegs.begin(), allPegs.end(), peg);
    if (found == allPegs.end()) return;
    allPegs.erase(found);
    listChanged_ = true;
}

void PegManager::OnBallDestroyed() {
    // The running sequence is the only one, and it alone re-arms the cannon.
    if (isAnimatingDestruction) return;
    StartRoutine(ClearingSequence());
}

void PegManager::NotifyCannonReady() {
    if (CannonControllerMobile* cannon = scene().FindObjectOfType(cannon_)) cannon->OnBallDestroyed();
}

void PegManager::SpawnDestructionParticles(eng::Vec3 position, eng::Vec3 rotation) {
    if (!destructionParticleTemplate) {
        eng::Log::Warning("PegManager has no destruction particle template to spawn");
        return;
    }
    eng::GameObject* burst = scene().Instantiate(destructionParticleTemplate, position, rotation);
    scene().Destroy(burst, particleDestroyDelay);
}

eng::Routine PegManager::ClearingSequence() {
    isAnimatingDestruction = true;
    co_await eng::WaitForSeconds{delayBeforeAnimation};

    std::vector<eng::Ref<Peg>> lit = CollectLitPegs();
    // A shot that lit nothing re-arms the cannon after the first wait alone.
    if (!lit.empty()) {
        // The list has at least one peg here, so size() - 1 below cannot wrap around.
        OrderForRemoval(lit);
        eng::Sequence removals = engine().tweens.CreateSequence();
        for (size_t i = 0; i < lit.size(); ++i) {
            if (!lit[i]) continue;
            // Peg i goes at i times the spacing: at 0.1 s apart, the third peg (i = 2) goes at 0.2
            // s. The callback holds a Ref, so a peg destroyed before its turn reads as empty in
            // RemoveOne.
            removals.InsertCallback(static_cast<float>(i) * delayBetweenPegs,
                                    [this, peg = lit[i]] { RemoveOne(peg); });
        }
        // The target is what lets the Kill(this) in OnDestroy find this timeline.
        removals.SetTarget(this).SetLink(*this);
        co_await eng::WaitForTween{removals};
        // The last removal's shrink runs on after its callback; let it finish.
        co_await eng::WaitForSeconds{static_cast<float>(lit.size() - 1) * delayBetweenPegs + 0.5f};
        co_await eng::WaitForSeconds{delayBeforeNextShot};
        PruneAbsentAndHit();
    }

    // The flag is still up during this call, so a ball reported lost from inside it would start no
    // second clearing.
    NotifyCannonReady();
    isAnimatingDestruction = false;
}

std::vector<eng::Ref<Peg>> PegManager::CollectLitPegs() const {
    std::vector<eng::Ref<Peg>> lit;
    for (const eng::Ref<Peg>& peg : allPegs)
        if (peg && peg->isHit) lit.push_back(peg);
    return lit;
}

// Random order wins when both settings are on; with neither, the pegs go in list order.
void PegManager::OrderForRemoval(std::vector<eng::Ref<Peg>>& pegs) const {
    if (useRandomOrder) ShuffleInPlace(pegs);
    else if (animateFromCenter) SortFromCenter(pegs);
}

void PegManager::ShuffleInPlace(std::vector<eng::Ref<Peg>>& pegs) const {
    // From the top down, on the cosmetic source: the order is only for show.
    int j = static_cast<int>(pegs.size());
    while (j > 1) {
        // The draw must leave out its upper end, since j starts at size(). With four pegs, the
        // first pass draws from 0 to 3 and swaps that slot with slot 3.
        const int r = engine().random.Range(0, j);
        --j;
        std::swap(pegs[static_cast<size_t>(j)], pegs[static_cast<size_t>(r)]);
    }
}

void PegManager::SortFromCenter(std::vector<eng::Ref<Peg>>& pegs) const {
    eng::Camera* camera = eng::Camera::Main(engine());
    if (!camera) {
        eng::Log::Warning("PegManager found no main camera; the pegs are removed in list order");
        return;
    }
    // The camera's distance from the plane z = 0: a camera at z -10 gives a depth of 10.
    const float depth = std::fabs(camera->transform().position().z);
    const eng::Vec3 center = camera->ViewportToWorldPoint(0.5f, 0.5f, depth);
    // Reads each peg without a check. That holds because the list was collected from live pegs
    // with no wait in between.
    auto distance = [center](const eng::Ref<Peg>& peg) {
        const eng::Vec3 p = peg->transform().position();
        return eng::Distance(eng::Vec2{p.x, p.y}, eng::Vec2{center.x, center.y});
    };
    std::sort(pegs.begin(), pegs.end(),
              [&distance](const eng::Ref<Peg>& a, const eng::Ref<Peg>& b) { return distance(a) < distance(b); });
}

void PegManager::RemoveOne(const eng::Ref<Peg>& peg) {
    // A stuck ball's rescue may have destroyed the peg meanwhile.
    if (!peg) return;
    eng::Transform& place = peg->transform();
    // Testing the template here keeps a registry without one from logging a warning for every peg.
    if (useParticles && destructionParticleTemplate) SpawnDestructionParticles(place.position(), place.eulerAngles());
    peg->AnimateDestruction();
}

void PegManager::PruneAbsentAndHit() {
    // Hit pegs leave the list whether or not their objects are gone yet, so the next clearing does
    // not collect them again.
    if (std::erase_if(allPegs, [](const eng::Ref<Peg>& peg) { return !peg || peg->isHit; }) > 0) listChanged_ = true;
}

}  // namespace pegfall
