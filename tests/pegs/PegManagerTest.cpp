// The peg registry in a real scene: its list, the clearing sequence's waits
// on game time, the removal order and the cannon it re-arms.

#include <algorithm>
#include <vector>

#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "PegsFixture.h"

namespace pegs_test {
namespace {

class PegManagerTest : public PegsFixture {
protected:
    // A row of `count` pegs, one unit apart, starting at x = -5.
    void BuildRow(int count) {
        Build([this, count](eng::Scene&) {
            for (int i = 0; i < count; ++i) row.push_back(AddPeg({-5.0f + static_cast<float>(i), 0.0f}));
        });
        t.Frames(1);
    }

    // Lights the first `count` pegs of the row with a real ball, which then
    // leaves play (the exit that starts the clearing sequence).
    void LightAndExit(int count) {
        Ball* ball = AddBall({0.0f, 8.0f});
        t.Frames(1);
        for (int i = 0; i < count; ++i) DropOnto(ball, row[static_cast<size_t>(i)]);
        cannon->canShoot = false;
        ball->ForceDestroy();
    }

    std::vector<Peg*> row;
};

TEST_F(PegManagerTest, TheStartListsEveryPegAndTheCountsFollowDestructionAndHits) {
    BuildRow(4);
    EXPECT_TRUE(log->Contains("Found 4 pegs in scene"));
    EXPECT_EQ(registry->GetRemainingPegCount(), 4);
    EXPECT_EQ(registry->GetHitPegCount(), 0);
    Ball* ball = AddBall({0.0f, 8.0f});
    t.Frames(1);
    DropOnto(ball, row[1]);
    EXPECT_EQ(registry->GetHitPegCount(), 1);
    t.scene().Destroy(&row[3]->gameObject());
    t.Frames(1);
    EXPECT_EQ(registry->allPegs.size(), 4u);
    EXPECT_EQ(registry->GetRemainingPegCount(), 3);
    EXPECT_EQ(registry->allPegs.size(), 3u);

    // AddPeg keeps the list a set; RemovePeg takes the first occurrence.
    registry->AddPeg(row[0]);
    EXPECT_EQ(registry->GetRemainingPegCount(), 3);
    registry->RemovePeg(row[0]);
    EXPECT_EQ(registry->GetRemainingPegCount(), 2);
    registry->AddPeg(row[0]);
    EXPECT_EQ(registry->allPegs.back(), row[0]);
    registry->AddPeg(nullptr);
    EXPECT_EQ(registry->GetRemainingPegCount(), 3);
}

TEST_F(PegManagerTest, ARefreshListsThePegsTheSceneHoldsNowWhateverChangedSince) {
    BuildRow(4);
    auto listed = [this] {
        registry->RefreshPegList();
        std::vector<Peg*> pegs;
        for (const eng::Ref<Peg>& peg : registry->allPegs) pegs.push_back(peg.Get());
        return pegs;
    };
    EXPECT_EQ(listed(), row);
    // Unchanged scene and list: the same list, in the same order.
    EXPECT_EQ(listed(), row);
    // A peg taken out of the list comes back, where the scene has it.
    registry->RemovePeg(row[0]);
    registry->AddPeg(row[0]);
    EXPECT_EQ(listed(), row);
    // A deactivated peg is not listed, and is again once active.
    row[2]->gameObject().SetActive(false);
    EXPECT_EQ(listed(), (std::vector<Peg*>{row[0], row[1], row[3]}));
    row[2]->gameObject().SetActive(true);
    EXPECT_EQ(listed(), row);
    // A new peg is listed, a destroyed one no longer.
    Peg* added = AddPeg({3.0f, 0.0f});
    t.scene().Destroy(&row[1]->gameObject());
    t.Frames(1);
    EXPECT_EQ(listed(), (std::vector<Peg*>{row[0], row[2], row[3], added}));
    EXPECT_TRUE(log->Contains("Found 4 pegs in scene"));
}

struct TimingCase {
    int lit;
    double seconds;
};

TEST_F(PegManagerTest, TheCannonIsReArmedAfterTheWaitsOfTheClearingSequence) {
    // 0.2 + 2 × 0.05 × (n − 1) + 0.5 + 0.3 with the defaults; 0.2 alone for none.
    const TimingCase cases[] = {{0, 0.2}, {1, 1.0}, {10, 1.9}};
    for (const TimingCase& c : cases) {
        SCOPED_TRACE(c.lit);
        row.clear();
        BuildRow(12);
        LightAndExit(c.lit);
        const double taken = SecondsUntilArmed();
        // Each of the (up to four) waits resumes within a frame of its end.
        EXPECT_GE(taken, c.seconds - 1e-6);
        EXPECT_LE(taken, c.seconds + 4.0 * kFrame + 1e-6);
        EXPECT_FALSE(registry->isAnimatingDestruction);
        EXPECT_EQ(Logged("Ready to shoot next ball"), 1);
        // Step 6 drops the lit pegs, so only the unhit ones are left.
        t.Frames(1);
        EXPECT_EQ(registry->GetRemainingPegCount(), 12 - c.lit);
        log->Clear();
    }
}

TEST_F(PegManagerTest, RemovalStartsAfterTheFirstWaitAndStaggersWithAParticleBurstEach) {
    BuildRow(5);
    LightAndExit(3);
    t.Seconds(0.2f - kFrame);
    EXPECT_EQ(row[0]->transform().localScale().x, 1.0f);
    EXPECT_FALSE(row[0]->isBeingDestroyed);
    t.Frames(2);
    EXPECT_TRUE(row[0]->isBeingDestroyed);
    EXPECT_FALSE(row[2]->isBeingDestroyed);
    EXPECT_EQ(static_cast<int>(t.scene().FindObjectsOfType<eng::ParticleSystem>().size()), 1);
    t.Seconds(0.1f);
    EXPECT_TRUE(row[2]->isBeingDestroyed);
    EXPECT_EQ(static_cast<int>(t.scene().FindObjectsOfType<eng::ParticleSystem>().size()), 3);
    // Each burst is taken away particleDestroyDelay after it was spawned.
    t.Seconds(2.0f);
    EXPECT_TRUE(t.scene().FindObjectsOfType<eng::ParticleSystem>().empty());
    EXPECT_EQ(registry->GetRemainingPegCount(), 2);
}

TEST_F(PegManagerTest, AShotThatLitNothingLeavesTheListUnpruned) {
    BuildRow(3);
    t.scene().Destroy(&row[0]->gameObject());
    t.Frames(1);
    LightAndExit(0);
    EXPECT_GT(SecondsUntilArmed(), 0.0);
    EXPECT_EQ(registry->allPegs.size(), 3u);
}

TEST_F(PegManagerTest, ASecondExitWhileClearingIsIgnoredAndAPegDestroyedMeanwhileIsSkipped) {
    BuildRow(4);
    LightAndExit(3);
    t.Frames(1);
    registry->OnBallDestroyed();
    // Another way out for a lit peg before its turn: it is skipped, not revived.
    t.scene().Destroy(&row[1]->gameObject());
    EXPECT_GT(SecondsUntilArmed(), 0.0);
    t.Seconds(1.0f);
    EXPECT_EQ(Logged("Ready to shoot next ball"), 1);
    EXPECT_EQ(registry->GetRemainingPegCount(), 1);
    EXPECT_EQ(registry->allPegs.front(), row[3]);
}

TEST_F(PegManagerTest, WithoutParticlesOrATemplateThePegsAreRemovedBare) {
    BuildRow(3);
    registry->useParticles = false;
    LightAndExit(1);
    EXPECT_GT(SecondsUntilArmed(), 0.0);
    registry->useParticles = true;
    registry->destructionParticleTemplate = {};
    Ball* ball = AddBall({0.0f, 8.0f});
    t.Frames(1);
    DropOnto(ball, row[1]);
    cannon->canShoot = false;
    ball->ForceDestroy();
    EXPECT_GT(SecondsUntilArmed(), 0.0);
    EXPECT_TRUE(t.scene().FindObjectsOfType<eng::ParticleSystem>().empty());
    EXPECT_EQ(registry->GetRemainingPegCount(), 1);
}

// When each peg of the row began its removal, in frames after the exit.
std::vector<int> RemovalFrames(PegsFixture& fixture, testing_support::TestEngine& t, const std::vector<Peg*>& pegs) {
    (void)fixture;
    std::vector<int> frames(pegs.size(), -1);
    for (int frame = 0; frame < 120; ++frame) {
        t.Frames(1);
        for (size_t i = 0; i < pegs.size(); ++i)
            if (frames[i] < 0 && pegs[i]->isBeingDestroyed) frames[i] = frame;
    }
    return frames;
}

TEST_F(PegManagerTest, TheCentreRuleRemovesTheNearestPegsFirst) {
    Build([this](eng::Scene& scene) {
        eng::GameObject* camera = scene.CreateGameObject("Main Camera");
        camera->tag = eng::Camera::kMainCameraTag;
        camera->transform.SetPosition({0.0f, 0.0f, -10.0f});
        camera->AddComponent<eng::Camera>();
        for (float x : {4.0f, -1.0f, 2.5f, -3.0f}) row.push_back(AddPeg({x, 0.0f}));
    });
    t.Frames(1);
    registry->animateFromCenter = true;
    registry->delayBetweenPegs = 0.1f;
    LightAndExit(4);
    const std::vector<int> frames = RemovalFrames(*this, t, {row[1], row[2], row[3], row[0]});
    EXPECT_TRUE(std::is_sorted(frames.begin(), frames.end()));
    EXPECT_LT(frames.front(), frames.back());
}

TEST_F(PegManagerTest, RandomOrderWinsOverTheCentreRuleAndIsAPermutation) {
    BuildRow(8);
    registry->useRandomOrder = true;
    registry->animateFromCenter = true;
    registry->delayBetweenPegs = 0.1f;
    t.engine.random.Seed(7);
    LightAndExit(8);
    std::vector<int> frames = RemovalFrames(*this, t, row);
    // Every peg goes, each at its own turn, and not in list order.
    EXPECT_TRUE(std::none_of(frames.begin(), frames.end(), [](int f) { return f < 0; }));
    EXPECT_FALSE(std::is_sorted(frames.begin(), frames.end()));
    std::vector<int> sorted = frames;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
}

TEST_F(PegManagerTest, ARegistryDestroyedWhileClearingTakesItsSequenceWithIt) {
    BuildRow(4);
    LightAndExit(4);
    t.Seconds(0.25f);
    t.scene().Destroy(&registry->gameObject());
    t.Seconds(2.0f);
    EXPECT_FALSE(cannon->canShoot);
    EXPECT_FALSE(row[3]->isBeingDestroyed);
}

TEST_F(PegManagerTest, WithoutACannonTheSequenceStillEnds) {
    BuildRow(2);
    t.scene().Destroy(&cannon->gameObject());
    cannon = nullptr;
    t.Frames(1);
    Ball* ball = AddBall({0.0f, 8.0f});
    t.Frames(1);
    DropOnto(ball, row[0]);
    ball->ForceDestroy();
    t.Seconds(1.1f);
    EXPECT_FALSE(registry->isAnimatingDestruction);
    EXPECT_EQ(registry->GetRemainingPegCount(), 1);
}

}  // namespace
}  // namespace pegs_test
