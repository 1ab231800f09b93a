/*
 * Builds a small playable scene: balls fall between walls through rows of pegs onto a floor, under
 * a canvas with a button and a gravity slider. The registered builder creates the ball dropper
 * first, then hands it to the board and the UI, because both call into it. Balls come from three
 * places: the board's opening drop, the button's listener and presses that the dropper polls for
 * in each update. All of them go through the same drop method, which also enforces the limit on
 * live balls. The dropper holds the current gravity scale, so the slider affects balls in play as
 * well as later ones.
 */
#include "app/PlatformCheck.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Format.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"

namespace app {

namespace {

constexpr int kBuildIndex = 100;
constexpr float kBallRadius = 0.2f;
constexpr float kPegRadius = 0.18f;
// The visible height is 2 x 5 world units; the walls stand at the edges of
// the portrait field as the start-up screen shows it.
constexpr float kHalfHeight = 5.0f;

const eng::Color kPegColor = eng::Color::Hex(0x4FC3F7);
const eng::Color kLitPegColor = eng::Color::Hex(0xFFB74D);

// A peg that lights up when the ball touches it.
class CheckPeg : public eng::Component {
public:
    // Set by BuildBoard right after the component is added; a peg without it ignores hits. Nothing
    // sets the color back, so a peg once hit stays lit.
    eng::SpriteRenderer* sprite = nullptr;
    void OnCollisionEnter2D(const eng::Collision2D&) override {
        if (sprite) sprite->color = kLitPegColor;
    }
};

// Drops balls: at the top when the button is pressed, or where the player
// presses on the board (outside the UI). Keeps at most a few balls alive.
class BallDropper : public eng::Component {
public:
    // Given to each new ball. The starting 1.0 must agree with the slider's first value and the
    // "Gravity 1.0 x" text in BuildUi, since neither is read from here.
    float gravityScale = 1.0f;
    // Counts every drop so far, not the balls still alive, so ball names don't repeat after old
    // balls are destroyed.
    int dropped = 0;

    // Makes room before adding: with six entries held, the seventh drop destroys the first ball.
    // The entry is erased even when its ball is already gone, so the list can't grow past six.
    void Drop(eng::Vec2 at) {
        if (balls_.size() >= 6) {
            if (eng::GameObject* oldest = balls_.front().Get()) scene().Destroy(oldest);
            balls_.erase(balls_.begin());
        }
        eng::GameObject* ball = scene().CreateGameObject(eng::Format("Ball {0}", ++dropped));
        ball->tag = "Ball";
        ball->transform.SetPosition({at.x, at.y, 0.0f});
        auto* body = ball->AddComponent<eng::Rigidbody2D>();
        body->SetBullet(true);
        body->SetGravityScale(gravityScale);
        auto* collider = ball->AddComponent<eng::CircleCollider2D>();
        collider->SetRadius(kBallRadius);
        collider->SetMaterial({0.75f, 0.1f});
        auto* sprite = ball->AddComponent<eng::SpriteRenderer>();
        // The picture is sized to the collider's diameter, 2 x 0.2 = 0.4 units, so what is seen is
        // what bounces.
        sprite->SetSprite(engine().Service<eng::Renderer>().art(), eng::art::kBall,
                          {kBallRadius * 2.0f, kBallRadius * 2.0f});
        sprite->sortingOrder = 10;
        balls_.push_back(eng::Ref<eng::GameObject>(ball));
        eng::Log::Info("Dropped ball {0}", dropped);
    }

    // Stores the scale for later drops and applies it to the balls in play, skipping references
    // whose ball no longer exists.
    void SetGravityScale(float scale) {
        gravityScale = scale;
        for (auto& ref : balls_)
            if (eng::GameObject* ball = ref.Get())
                if (auto* body = ball->GetComponent<eng::Rigidbody2D>()) body->SetGravityScale(scale);
    }

    void Update() override {
        eng::Input* input = engine().FindService<eng::Input>();
        if (!input) return;
        eng::Vec2 press{};
        bool pressed = false;
        // Only the first finger counts, and only in the frame it lands. The mouse is read only
        // when there are no touches, so a touch also reported as a mouse click drops one ball, not
        // two.
        if (input->touchCount() > 0 && input->GetTouch(0).phase == eng::TouchPhase::Began) {
            press = input->GetTouch(0).position;
            pressed = true;
        } else if (input->touchCount() == 0 && input->GetMouseButtonDown(0)) {
            press = input->mousePosition();
            pressed = true;
        }
        if (!pressed) return;
        eng::EventSystem* events = eng::EventSystem::current(engine());
        // Without this, pressing the button would also drop a ball behind it, and so would
        // grabbing the slider.
        if (events && events->IsPointerOverUI(press)) return;
        eng::Camera* camera = eng::Camera::Main(engine());
        if (!camera) return;
        // The depth of 10 is the distance from the camera at z = -10 to the balls' plane at z = 0.
        const eng::Vec3 world = camera->ScreenToWorldPoint({press.x, press.y, 10.0f});
        Drop({world.x, world.y});
    }

private:
    // Oldest first, which is what lets Drop remove from the front.
    std::vector<eng::Ref<eng::GameObject>> balls_;
};

// Makes an immovable box centered on `at`. An invisible one still collides; it just gets no
// sprite.
eng::GameObject* StaticBox(eng::Scene& scene, const char* name, eng::Vec2 at, eng::Vec2 size, bool visible) {
    eng::GameObject* box = scene.CreateGameObject(name);
    box->transform.SetPosition({at.x, at.y, 0.0f});
    box->AddComponent<eng::Rigidbody2D>()->SetBodyType(eng::RigidbodyType2D::Static);
    box->AddComponent<eng::BoxCollider2D>()->SetSize(size);
    if (visible) {
        auto* sprite = box->AddComponent<eng::SpriteRenderer>();
        sprite->SetSprite(scene.engine().Service<eng::Renderer>().art(), eng::art::kWhite, size);
        sprite->color = eng::Color::Hex(0x37474F);
    }
    return box;
}

// Both anchors sit at one point, so `size` is the element's own size and `position` runs from that
// point to its center. The title, 120 high at -110 from the top edge, covers 50 to 170 below it.
eng::RectTransform* UiElement(eng::Scene& scene, const char* name, eng::Transform& parent, eng::Vec2 anchor,
                              eng::Vec2 size, eng::Vec2 position) {
    eng::GameObject* object = scene.CreateGameObject(name, &parent);
    auto* rect = object->AddComponent<eng::RectTransform>();
    rect->SetAnchors(anchor, anchor);
    rect->SetPivot({0.5f, 0.5f});
    rect->SetSizeDelta(size);
    rect->SetAnchoredPosition(position);
    return rect;
}

// Stretches an element over its parent.
eng::RectTransform* Filling(eng::Scene& scene, const char* name, eng::Transform& parent) {
    eng::GameObject* object = scene.CreateGameObject(name, &parent);
    auto* rect = object->AddComponent<eng::RectTransform>();
    rect->SetAnchors({0, 0}, {1, 1});
    rect->SetSizeDelta({0, 0});
    return rect;
}

eng::Text* Label(eng::Scene& scene, eng::Transform& parent, const char* name, std::string text, float size) {
    auto* label = Filling(scene, name, parent)->gameObject().AddComponent<eng::Text>();
    label->text = std::move(text);
    label->fontSize = size;
    // Keeps the text from taking presses meant for the button it covers.
    label->raycastTarget = false;
    return label;
}

void BuildBoard(eng::Scene& scene, BallDropper& dropper) {
    eng::GameObject* cameraObject = scene.CreateGameObject("Main Camera");
    cameraObject->tag = eng::Camera::kMainCameraTag;
    cameraObject->transform.SetPosition({0.0f, 0.0f, -10.0f});
    auto* camera = cameraObject->AddComponent<eng::Camera>();
    camera->orthographicSize = kHalfHeight;

    // Read after the camera's size is set, and only once: the walls and peg spacing don't follow a
    // later change of the window's shape.
    const float halfWidth = camera->ScreenHalfWidth();
    // Each wall is 0.5 thick and set 0.25 outside the view, so its inner face lies exactly on the
    // edge. The height of 12 reaches one unit past the view at top and bottom.
    StaticBox(scene, "Left Wall", {-halfWidth - 0.25f, 0.0f}, {0.5f, 2.0f * kHalfHeight + 2.0f}, false);
    StaticBox(scene, "Right Wall", {halfWidth + 0.25f, 0.0f}, {0.5f, 2.0f * kHalfHeight + 2.0f}, false);
    StaticBox(scene, "Floor", {0.0f, -2.7f}, {2.0f * halfWidth, 0.15f}, true);

    eng::ArtLibrary& art = scene.engine().Service<eng::Renderer>().art();
    for (int row = 0; row < 3; ++row) {
        // Staggered rows, spaced so a ball always fits between two pegs.
        const int count = row % 2 == 0 ? 6 : 5;
        // For a half width of 2.8125 (9:16) the spacing is about 0.865. That leaves 0.505 between
        // pegs 0.36 wide, and about 0.47 between an outer peg and the wall; a ball needs 0.4.
        const float spacing = 2.0f * halfWidth / 6.5f;
        for (int i = 0; i < count; ++i) {
            const float x = (static_cast<float>(i) - static_cast<float>(count - 1) * 0.5f) * spacing;
            eng::GameObject* peg = scene.CreateGameObject(eng::Format("Peg {0}.{1}", row, i));
            peg->transform.SetPosition({x, 1.2f - static_cast<float>(row) * 1.3f, 0.0f});
            peg->AddComponent<eng::Rigidbody2D>()->SetBodyType(eng::RigidbodyType2D::Static);
            peg->AddComponent<eng::CircleCollider2D>()->SetRadius(kPegRadius);
            auto* sprite = peg->AddComponent<eng::SpriteRenderer>();
            sprite->SetSprite(art, eng::art::kCircle, {kPegRadius * 2.0f, kPegRadius * 2.0f});
            sprite->color = kPegColor;
            peg->AddComponent<CheckPeg>()->sprite = sprite;
        }
    }
    // Slightly off center on purpose of the layout: at 9:16 the middle pegs of the top row stand
    // at about ±0.43, and a ball touches one within 0.38. From x = 0.15 it is 0.28 from the right
    // one and glances off; from x = 0 it would fall between them.
    dropper.Drop({0.15f, 3.6f});
}

void BuildUi(eng::Scene& scene, BallDropper& dropper) {
    scene.CreateGameObject("EventSystem")->AddComponent<eng::EventSystem>();
    eng::GameObject* canvasObject = scene.CreateGameObject("Canvas");
    eng::EnsureRectTransform(*canvasObject);
    canvasObject->AddComponent<eng::Canvas>();
    eng::Transform& canvas = canvasObject->transform;

    eng::RectTransform* title = UiElement(scene, "Title", canvas, {0.5f, 1.0f}, {1000, 120}, {0, -110});
    Label(scene, title->gameObject().transform, "Title Text", "Platform check", 72)->bold = true;

    // The button drops a ball at the top.
    eng::RectTransform* buttonRect = UiElement(scene, "Drop Button", canvas, {0.5f, 0.0f}, {420, 130}, {0, 330});
    auto* buttonImage = buttonRect->gameObject().AddComponent<eng::UiImage>();
    buttonImage->sprite = std::string(eng::art::kRoundedRect);
    buttonImage->color = eng::Color::Hex(0x43A047);
    auto* button = buttonRect->gameObject().AddComponent<eng::Button>();
    Label(scene, buttonRect->gameObject().transform, "Drop Label", "Drop a ball", 52);
    BallDropper* target = &dropper;
    // The listeners here hold plain pointers, so the dropper and the value text must live as long
    // as the button and slider. All of them belong to this scene.
    button->onClick.AddListener([target] { target->Drop({0.15f, 3.6f}); });

    // The slider sets the balls' gravity scale; its label shows the value.
    eng::RectTransform* sliderRect = UiElement(scene, "Gravity Slider", canvas, {0.5f, 0.0f}, {800, 50}, {0, 150});
    auto* track = sliderRect->gameObject().AddComponent<eng::UiImage>();
    track->sprite = std::string(eng::art::kRoundedRect);
    track->color = eng::Color::Hex(0x263238);
    eng::RectTransform* fillArea = Filling(scene, "Fill Area", sliderRect->gameObject().transform);
    eng::RectTransform* fill = Filling(scene, "Fill", fillArea->gameObject().transform);
    auto* fillImage = fill->gameObject().AddComponent<eng::UiImage>();
    fillImage->sprite = std::string(eng::art::kRoundedRect);
    fillImage->color = eng::Color::Hex(0x29B6F6);
    eng::RectTransform* handleArea = Filling(scene, "Handle Area", sliderRect->gameObject().transform);
    eng::RectTransform* handle = UiElement(scene, "Handle", handleArea->gameObject().transform, {0, 0}, {70, 70}, {0, 0});
    // Replaces the point anchor with one spanning the track's height, so the size becomes 70 wide
    // and 30 more than the parent's 50, or 80 high.
    handle->SetAnchors({0, 0}, {0, 1});
    handle->SetSizeDelta({70, 30});
    auto* handleImage = handle->gameObject().AddComponent<eng::UiImage>();
    handleImage->sprite = std::string(eng::art::kCircle);
    auto* slider = sliderRect->gameObject().AddComponent<eng::Slider>();
    slider->fillRect = fill;
    slider->handleRect = handle;
    slider->SetRange(0.2f, 2.0f);
    slider->SetValueWithoutNotify(1.0f);
    // Comes after the rectangles, range and value are set, as it has to place the fill and handle
    // from them.
    slider->UpdateVisuals();

    eng::RectTransform* valueRect = UiElement(scene, "Gravity Value", canvas, {0.5f, 0.0f}, {800, 70}, {0, 220});
    eng::Text* value = Label(scene, valueRect->gameObject().transform, "Gravity Text", "Gravity 1.0 x", 40);
    slider->onValueChanged.AddListener([target, value](float v) {
        target->SetGravityScale(v);
        // Rounds to one decimal by adding a half and cutting off: 1.26 gives 13.1, then 13, then
        // 1.3. This works because the range starts at 0.2; negative values would round wrongly.
        value->text = eng::Format("Gravity {0} x", static_cast<float>(static_cast<int>(v * 10.0f + 0.5f)) / 10.0f);
    });
}

}  // namespace

void RegisterPlatformCheck(eng::SceneManager& scenes) {
    scenes.Register(kPlatformCheckScene, kBuildIndex, [](eng::Scene& scene) {
        auto* dropper = scene.CreateGameObject("Ball Dropper")->AddComponent<BallDropper>();
        BuildBoard(scene, *dropper);
        BuildUi(scene, *dropper);
    });
}

}  // namespace app
