// A board file built into a real scene: pegs from the peg template with the
// file's settings, obstacles with their colliders and tints, groups carrying
// their elements with the file's settings over the elements' defaults, and
// pegs that move with their group and are met by physics where they are drawn.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/SpriteRenderer.h"
#include "game/GameScripts/BoardFile.h"
#include "game/GameScripts/BoardTemplate.h"
#include "game/GameScripts/LevelLayoutManager.h"
#include "game/GameScripts/MovingElement.h"
#include "game/GameScripts/Peg.h"
#include "game/GameScripts/RotatingElement.h"
#include "support/TestScene.h"

namespace {

using pegfall::MovingElement;
using pegfall::RotatingElement;

class BoardTemplateTest : public ::testing::Test {
protected:
    // Places the board of `text` with a board manager, and runs `frames`.
    eng::GameObject& Place(const std::string& text, int frames = 1) {
        pegfall::BoardLoadResult read = pegfall::ParseBoard(text, "test.json");
        EXPECT_TRUE(read.board) << read.error->ToString();
        pegfall::LayoutTemplate layout =
            pegfall::BoardLayoutTemplate(std::make_shared<const pegfall::BoardDefinition>(*read.board));
        test.Load([&](eng::Scene& scene) {
            auto* manager = scene.CreateGameObject("LevelLayoutManager")->AddComponent<pegfall::LevelLayoutManager>();
            manager->layoutTemplates = {layout};
            manager->loadRandomLayoutOnStart = false;
        });
        manager = test.scene().FindObjectOfType<pegfall::LevelLayoutManager>();
        manager->LoadLayout(0);
        test.Frames(frames);
        return *manager->GetCurrentLayout();
    }
    eng::GameObject& Child(eng::GameObject& parent, int index) { return *parent.transform.GetChild(index)->gameObject; }

    testing_support::TestEngine test;
    pegfall::LevelLayoutManager* manager = nullptr;
};

TEST_F(BoardTemplateTest, PiecesCarryTheFilesSettings) {
    eng::GameObject& board = Place(R"({"format": 1, "name": "Pieces",
        "pegs": [{"position": [-1, 2]},
                 {"position": [1, 2], "special": true, "pointValue": 50, "normalColor": "#102030", "hitColor": "#405060"}],
        "obstacles": [{"shape": "box", "position": [0, -1], "size": [1.2, 0.2], "angle": 30, "color": "#FF0000"},
                      {"shape": "circle", "position": [2, 0], "radius": 0.3}]})");
    EXPECT_EQ(board.name, "Layout_0_Pieces");
    ASSERT_EQ(board.transform.childCount(), 4);
    // Obstacles first, then pegs, then groups.
    eng::GameObject& box = Child(board, 0);
    EXPECT_EQ(box.GetComponent<eng::BoxCollider2D>()->size(), (eng::Vec2{1.2f, 0.2f}));
    EXPECT_FLOAT_EQ(box.transform.eulerAngles().z, 30.0f);
    EXPECT_EQ(box.GetComponent<eng::SpriteRenderer>()->color, eng::Color(1, 0, 0, 1));
    eng::GameObject& circle = Child(board, 1);
    EXPECT_FLOAT_EQ(circle.GetComponent<eng::CircleCollider2D>()->radius(), 0.3f);
    EXPECT_EQ(circle.GetComponent<eng::SpriteRenderer>()->color, pegfall::kObstacleColor);

    const pegfall::Peg& plain = *Child(board, 2).GetComponent<pegfall::Peg>();
    EXPECT_FALSE(plain.isSpecialPeg);
    EXPECT_EQ(plain.pointValue, 10);
    EXPECT_EQ(plain.transform().position(), (eng::Vec3{-1.0f, 2.0f, 0.0f}));
    const pegfall::Peg& special = *Child(board, 3).GetComponent<pegfall::Peg>();
    EXPECT_TRUE(special.isSpecialPeg);
    EXPECT_EQ(special.pointValue, 50);
    EXPECT_EQ(special.normalColor, eng::Color::Hex(0x102030));
    // The settings were in place for the peg's creation step: a special peg
    // shows its hit colour before it is hit.
    EXPECT_EQ(special.spriteVisual->color, eng::Color::Hex(0x405060));
}

TEST_F(BoardTemplateTest, GroupsCarryTheirElementsAndChildren) {
    eng::GameObject& board = Place(R"({"format": 1, "name": "Groups", "pegs": [{"position": [0, 3]}],
        "groups": [{"type": "moving", "position": [0, 1],
                    "settings": {"movementAxis": "Vertical", "minPosition": 0.5, "maxPosition": 1.5,
                                 "movementStyle": "Interval", "intervalEase": "OutBack", "startFrom": "Max"},
                    "groups": [{"type": "rotating", "position": [1, 0], "angle": 45,
                                "settings": {"rotationStyle": "PingPong", "swingAngle": 60},
                                "pegs": [{"position": [0.5, 0]}]}]}]})");
    eng::GameObject& moving = Child(board, 1);
    const MovingElement& m = *moving.GetComponent<MovingElement>();
    EXPECT_EQ(m.movementAxis, MovingElement::MovementAxis::Vertical);
    EXPECT_EQ(m.movementStyle, MovingElement::MovementStyle::Interval);
    EXPECT_EQ(m.startFrom, MovingElement::StartPosition::Max);
    EXPECT_FLOAT_EQ(m.minPosition, 0.5f);
    EXPECT_EQ(m.intervalEase, eng::Ease::OutBack);
    // What the file leaves out keeps the element's default.
    EXPECT_FLOAT_EQ(m.movementDuration, MovingElement().movementDuration);
    EXPECT_EQ(m.movementEase, MovingElement().movementEase);

    eng::GameObject& rotating = Child(moving, 0);
    const RotatingElement& r = *rotating.GetComponent<RotatingElement>();
    EXPECT_EQ(r.rotationStyle, RotatingElement::RotationStyle::PingPong);
    EXPECT_FLOAT_EQ(r.swingAngle, 60.0f);
    EXPECT_FLOAT_EQ(r.rotationSpeed, RotatingElement().rotationSpeed);
    EXPECT_EQ(rotating.transform.localPosition(), (eng::Vec3{1.0f, 0.0f, 0.0f}));
    EXPECT_EQ(rotating.transform.childCount(), 1);
    EXPECT_TRUE(rotating.transform.GetChild(0)->gameObject->GetComponent<pegfall::Peg>());
}

TEST_F(BoardTemplateTest, PegsMoveWithTheirGroupAndAreMetWhereTheyAreDrawn) {
    // A group that starts at its max bound, x = 2, and stays there while the
    // ping-pong's near end is that very spot.
    eng::GameObject& board = Place(R"({"format": 1, "name": "Carried",
        "groups": [{"type": "moving", "position": [0, 0],
                    "settings": {"minPosition": -2, "maxPosition": 2, "startFrom": "Max"},
                    "pegs": [{"position": [0.5, 1]}]}]})",
                                   3);
    eng::GameObject& peg = Child(Child(board, 0), 0);
    EXPECT_NEAR(peg.transform.position().x, 2.5f, 1e-4f);
    EXPECT_NEAR(peg.transform.position().y, 1.0f, 1e-4f);
    // Physics finds the peg's collider where the peg is drawn, not where it was authored.
    auto& physics = test.scene().System<eng::PhysicsWorld>();
    EXPECT_TRUE(physics.Linecast({2.5f, 2.0f}, {2.5f, 0.0f}).collider);
    EXPECT_FALSE(physics.Linecast({0.5f, 2.0f}, {0.5f, 0.0f}).collider);
}

}  // namespace
