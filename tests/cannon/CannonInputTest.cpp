// Aiming and firing through the engine's real input: touches and the mouse,
// the UI hit test of a press, the minimum drag distance and the armed state.

#include <cmath>
#include <string>
#include <vector>

#include "CannonFixture.h"

using namespace cannon_test;

namespace {

enum class Op { Down, Move, Up };

struct Step {
    Op op = Op::Move;
    eng::Vec2 at{};
};

struct DragCase {
    std::string name;
    bool mouse = false;
    // The aim left by an earlier press, and whether the cannon is armed.
    float startTarget = 0.0f;
    bool armed = true;
    std::vector<Step> steps;
    float target = 0.0f;
    bool fires = false;
};

Step Down(float x, float y = kMiddle.y) { return {Op::Down, {x, y}}; }
Step Move(float x, float y = kMiddle.y) { return {Op::Move, {x, y}}; }
Step Up(float x, float y = kMiddle.y) { return {Op::Up, {x, y}}; }

const std::vector<DragCase>& DragCases() {
    static const std::vector<DragCase> cases = {
        // 200 px × 0.5°/px asks for +100°, which the clamp holds at +60°.
        {"TwoHundredPixelsRightClampsAtSixty", false, 0, true,
         {Down(300), Move(350), Move(400), Move(450), Move(500), Up(500)}, 60, true},
        {"TwoHundredPixelsRightWithTheMouse", true, 0, true,
         {Down(300), Move(350), Move(400), Move(450), Move(500), Up(500)}, 60, true},
        {"TwoHundredPixelsLeftClampsAtMinusSixty", false, 0, true, {Down(400), Move(300), Move(200), Up(200)}, -60,
         true},
        // Back where it began: the aim returns, and the drag still counts.
        {"RightThenLeftReturns", false, 0, true, {Down(300), Move(340), Move(300), Up(300)}, 0, true},
        {"RightThenLeftReturnsWithTheMouse", true, 0, true, {Down(300), Move(340), Move(300), Up(300)}, 0, true},
        // Unless the clamp cut the way out short: +100 held at 60, then −100.
        {"ClampOnTheWayOutKeepsTheDifference", false, 0, true, {Down(300), Move(500), Move(300), Up(300)}, -40,
         true},
        // The aim is relative: a press continues from the last aim.
        {"APressContinuesFromTheLastAim", false, 20, true, {Down(300), Move(280), Up(280)}, 10, true},
        {"APressOverTheButtonNeitherAimsNorFires", false, 0, true,
         {Down(kOverButton.x, kOverButton.y), Move(300, 300), Move(500, 500), Up(500, 500)}, 0, false},
        {"AMousePressOverTheButtonNeitherAimsNorFires", true, 15, true,
         {Down(kOverButton.x, kOverButton.y), Move(300, 300), Move(500, 500), Up(500, 500)}, 15, false},
        {"ATapFiresNothing", false, 0, true, {Down(300), Up(300)}, 0, false},
        {"AMouseClickFiresNothing", true, 0, true, {Down(300), Up(300)}, 0, false},
        // Half a pixel aims a quarter degree but is short of the 1 px drag.
        {"AWobbleShortOfOnePixelAimsButFiresNothing", false, 0, true, {Down(300), Move(300.5f), Up(300.5f)}, 0.25f,
         false},
        // Height counts towards the distance, never towards the aim.
        {"AnUpwardDragFiresStraight", false, 0, true, {Down(300, 500), Move(300, 530), Up(300, 530)}, 0, true},
        {"AReleaseWhileDisarmedKeepsTheAim", false, 0, false, {Down(300), Move(330), Move(360), Up(360)}, 30, false},
        {"AMouseReleaseWhileDisarmedKeepsTheAim", true, -10, false, {Down(300), Move(260), Up(260)}, -30, false},
    };
    return cases;
}

class DragTableTest : public CannonFixture, public ::testing::WithParamInterface<DragCase> {
protected:
    void Play(const DragCase& c) {
        for (const Step& s : c.steps) {
            if (c.mouse) {
                if (s.op == Op::Down) MouseDown(s.at);
                else if (s.op == Op::Move) MouseMove(s.at);
                else MouseUp(s.at);
            } else {
                if (s.op == Op::Down) TouchDown(s.at);
                else if (s.op == Op::Move) TouchMove(s.at);
                else TouchUp(s.at);
            }
        }
        // A touch is listed as ended for the frame after its lift.
        t.Frames(1);
    }
};

TEST_P(DragTableTest, AimAndShot) {
    const DragCase& c = GetParam();
    Load();
    cannon->targetRotation = c.startTarget;
    cannon->canShoot = c.armed;

    Play(c);

    EXPECT_NEAR(cannon->targetRotation, c.target, 1e-4f);
    EXPECT_EQ(BallCount(), c.fires ? 1 : 0);
    // A shot disarms; nothing else changes the armed state.
    EXPECT_EQ(cannon->canShoot, c.armed && !c.fires);
    EXPECT_FALSE(cannon->isDragging);
    EXPECT_FALSE(cannon->hasDraggedEnough);
    EXPECT_FALSE(cannon->startedOnUI);
    // The cannon never counts balls: the ball does when it leaves play.
    EXPECT_EQ(match->ballsRemaining, 10);
    EXPECT_FALSE(log->Contains("Cannot shoot - ball already active!"));
}

INSTANTIATE_TEST_SUITE_P(Cannon, DragTableTest, ::testing::ValuesIn(DragCases()),
                         [](const ::testing::TestParamInfo<DragCase>& info) { return info.param.name; });

class CannonInputTest : public CannonFixture {};

TEST_F(CannonInputTest, TheBarrelEasesTowardsTheTargetAndTheTransformShowsIt) {
    Load();
    TouchDown(kMiddle);
    TouchMove({kMiddle.x + 200.0f, kMiddle.y});
    // f = 1/60 s × 10 per second: a sixth of the 60° gap in the frame of the move.
    EXPECT_FLOAT_EQ(cannon->targetRotation, 60.0f);
    EXPECT_NEAR(cannon->currentRotation, 10.0f, 1e-4f);
    t.Frames(1);
    EXPECT_NEAR(cannon->currentRotation, 10.0f + 50.0f / 6.0f, 1e-4f);
    EXPECT_NEAR(cannon->GetCurrentRotation(), cannon->currentRotation, 0.0f);
    EXPECT_NEAR(cannon->transform().eulerAngles().z, cannon->currentRotation, 1e-3f);

    // The direction is the barrel's, not the target's.
    const float rad = cannon->currentRotation * eng::kDegToRad;
    const eng::Vec2 dir = cannon->GetShootingDirection();
    EXPECT_NEAR(dir.x, std::sin(rad), 1e-5f);
    EXPECT_NEAR(dir.y, -std::cos(rad), 1e-5f);

    // Held still, it settles on the target.
    t.Frames(120);
    EXPECT_NEAR(cannon->currentRotation, 60.0f, 1e-3f);
    EXPECT_GT(cannon->GetShootingDirection().x, 0.0f);
}

TEST_F(CannonInputTest, TheSceneStartAimsStraightDownWithThePreviewHidden) {
    t.engine.Service<eng::Renderer>().SetBackend(std::make_unique<eng::NullRenderBackend>(kScreen));
    t.Load([&](eng::Scene& scene) {
        Build(scene, {});
        cannon->targetRotation = 30.0f;
        cannon->currentRotation = 30.0f;
        cannon->transform().SetEulerAngles({0.0f, 0.0f, 30.0f});
    });
    t.Frames(1);
    EXPECT_EQ(cannon->targetRotation, 0.0f);
    EXPECT_EQ(cannon->currentRotation, 0.0f);
    EXPECT_NEAR(cannon->transform().eulerAngles().z, 0.0f, 1e-5f);
    EXPECT_EQ(cannon->GetShootingDirection(), eng::Vec2(0.0f, -1.0f));
    EXPECT_EQ(cannon->trajectoryLine->positionCount(), 50);
    EXPECT_FALSE(cannon->trajectoryLine->enabled());
    EXPECT_TRUE(cannon->CanShoot());
}

TEST_F(CannonInputTest, ThePreviewShowsOnlyForAnArmedDragOfEnoughDistance) {
    Load();
    eng::LineRenderer& line = *cannon->trajectoryLine;
    TouchDown(kMiddle);
    EXPECT_TRUE(cannon->isDragging);
    EXPECT_FALSE(line.enabled());
    TouchMove({kMiddle.x + 20.0f, kMiddle.y});
    EXPECT_TRUE(line.enabled());
    // Stationary frames keep it.
    t.Frames(3);
    EXPECT_TRUE(line.enabled());
    TouchUp({kMiddle.x + 20.0f, kMiddle.y});
    t.Frames(1);
    EXPECT_FALSE(line.enabled());
    EXPECT_EQ(BallCount(), 1);

    // Disarmed, a drag still turns the barrel but shows nothing.
    TouchDrag(kMiddle, -60.0f);
    EXPECT_NEAR(cannon->targetRotation, -20.0f, 1e-4f);
    EXPECT_FALSE(line.enabled());
    TouchUp({kMiddle.x - 60.0f, kMiddle.y});
    t.Frames(1);
    EXPECT_EQ(BallCount(), 1);
}

TEST_F(CannonInputTest, LosingControlCancelsTheDragWithoutFiring) {
    struct Case {
        const char* name;
        void (*loseControl)(CannonFixture&, pegfall::timereffect&, pegfall::GameManager&);
        void (*regainControl)(pegfall::timereffect&, pegfall::GameManager&);
    };
    const Case cases[] = {
        {"the clock stops", [](CannonFixture&, pegfall::timereffect& c, pegfall::GameManager&) { c.timerIsRunning = false; },
         [](pegfall::timereffect& c, pegfall::GameManager&) { c.timerIsRunning = true; }},
        {"no ball is left", [](CannonFixture&, pegfall::timereffect&, pegfall::GameManager& m) { m.ballsRemaining = 0; },
         [](pegfall::timereffect&, pegfall::GameManager& m) { m.ballsRemaining = 3; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load();
        TouchDrag(kMiddle, 40.0f);
        ASSERT_TRUE(cannon->trajectoryLine->enabled());
        c.loseControl(*this, *clock, *match);
        EXPECT_FALSE(cannon->CanControlCannon());
        t.Frames(1);
        // At once: no drag, no preview.
        EXPECT_FALSE(cannon->isDragging);
        EXPECT_FALSE(cannon->hasDraggedEnough);
        EXPECT_FALSE(cannon->trajectoryLine->enabled());
        // Nothing is read while control is lost: moves and the release go unseen.
        TouchMove({kMiddle.x + 100.0f, kMiddle.y});
        TouchUp({kMiddle.x + 100.0f, kMiddle.y});
        t.Frames(1);
        EXPECT_NEAR(cannon->targetRotation, 20.0f, 1e-4f);
        EXPECT_EQ(BallCount(), 0);
        EXPECT_TRUE(cannon->canShoot);
        // Back in control, the next drag fires.
        c.regainControl(*clock, *match);
        TouchDrag(kMiddle, 10.0f);
        TouchUp({kMiddle.x + 10.0f, kMiddle.y});
        t.Frames(1);
        EXPECT_EQ(BallCount(), 1);
        EXPECT_NEAR(cannon->targetRotation, 25.0f, 1e-4f);
    }
}

TEST_F(CannonInputTest, WithoutTheClockOrTheMatchInputIsIgnored) {
    Load();
    t.scene().Destroy(&clock->gameObject());
    t.Frames(1);
    EXPECT_FALSE(cannon->CanControlCannon());
    TouchDrag(kMiddle, 40.0f);
    EXPECT_FALSE(cannon->isDragging);
    EXPECT_EQ(cannon->targetRotation, 0.0f);

    Load();
    t.scene().Destroy(&match->gameObject());
    t.Frames(1);
    EXPECT_FALSE(cannon->CanControlCannon());
    MouseDown(kMiddle);
    MouseMove({kMiddle.x + 40.0f, kMiddle.y});
    EXPECT_FALSE(cannon->isDragging);
    EXPECT_EQ(cannon->targetRotation, 0.0f);
}

TEST_F(CannonInputTest, APressOverTheUiKeepsItsMarkUntilAReleaseIsReadInControl) {
    Load();
    TouchDown(kOverButton);
    EXPECT_TRUE(cannon->startedOnUI);
    EXPECT_FALSE(cannon->isDragging);
    clock->timerIsRunning = false;
    TouchUp(kOverButton);
    t.Frames(1);
    // The release was not read, so the mark stays.
    EXPECT_TRUE(cannon->startedOnUI);
    clock->timerIsRunning = true;
    TouchDrag(kMiddle, 40.0f);
    EXPECT_EQ(cannon->targetRotation, 0.0f);
    TouchUp({kMiddle.x + 40.0f, kMiddle.y});
    t.Frames(1);
    EXPECT_FALSE(cannon->startedOnUI);
    EXPECT_EQ(BallCount(), 0);
}

TEST_F(CannonInputTest, OnlyTheFirstTouchSteersTheCannon) {
    Load();
    TouchDown(kMiddle);
    Frame({eng::InputEvent::Touch(eng::InputEventType::TouchDown, 1, {100.0f, 700.0f})});
    Frame({eng::InputEvent::Touch(eng::InputEventType::TouchMove, 1, {300.0f, 700.0f})});
    EXPECT_EQ(cannon->targetRotation, 0.0f);
    Frame({eng::InputEvent::Touch(eng::InputEventType::TouchMove, 0, {kMiddle.x + 20.0f, kMiddle.y})});
    EXPECT_NEAR(cannon->targetRotation, 10.0f, 1e-4f);
}

TEST_F(CannonInputTest, WithoutAnEventSystemEveryPressAimsAndSaysSo) {
    Load({.eventSystem = false});
    TouchDrag(kOverButton, 40.0f);
    TouchUp({kOverButton.x + 40.0f, kOverButton.y});
    t.Frames(1);
    EXPECT_EQ(BallCount(), 1);
    EXPECT_NEAR(cannon->targetRotation, 20.0f, 1e-4f);
    cannon->OnBallDestroyed();
    MouseDown(kMiddle);
    MouseUp(kMiddle);
    EXPECT_EQ(log->Count("No EventSystem found - allowing cannon control"), 2);
}

TEST_F(CannonInputTest, AButtonUnderThePressStillTakesItsClick) {
    Load();
    TouchDown(kOverButton);
    TouchUp(kOverButton);
    t.Frames(1);
    EXPECT_EQ(buttonClicks, 1);
    EXPECT_EQ(BallCount(), 0);
}

}  // namespace

namespace {

// A touch the system takes away (a gesture or a dialog took over) was never
// lifted by the player: the press ends, the aim stays, and nothing is fired.
TEST_F(CannonInputTest, ACancelledTouchEndsThePressWithoutAShot) {
    Load();
    TouchDrag(kMiddle, 40.0f);
    ASSERT_TRUE(cannon->trajectoryLine->enabled());
    Frame({eng::InputEvent::Touch(eng::InputEventType::TouchCancel, 0, {kMiddle.x + 40.0f, kMiddle.y})});
    EXPECT_FALSE(cannon->isDragging);
    EXPECT_FALSE(cannon->trajectoryLine->enabled());
    t.Frames(2);
    EXPECT_EQ(BallCount(), 0);
    EXPECT_TRUE(cannon->canShoot);
    EXPECT_NEAR(cannon->targetRotation, 20.0f, 1e-4f);

    // A press over the button that is cancelled leaves no mark behind.
    TouchDown(kOverButton);
    ASSERT_TRUE(cannon->startedOnUI);
    Frame({eng::InputEvent::Touch(eng::InputEventType::TouchCancel, 0, kOverButton)});
    EXPECT_FALSE(cannon->startedOnUI);
    t.Frames(1);
    TouchDrag(kMiddle, 10.0f);
    TouchUp({kMiddle.x + 10.0f, kMiddle.y});
    t.Frames(1);
    EXPECT_EQ(BallCount(), 1);
}

}  // namespace
