#pragma once
// An on-screen key pad for the local platform's screens: the lobby types a
// match seed (the sixteen hexadecimal digits) or the player's name (letters,
// digits and space) with it, on a phone with no keyboard as on a desktop.
//
//   keyPad->Open(KeyPad::Mode::Seed, "Play a seed", "", [](const std::string& text) {
//       return lobby.PlaySeed(text);   // true closes the pad
//   });
//
// A refused entry keeps the pad open; the owner shows why with ShowMessage.

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace eng {
class Button;
class GameObject;
class Scene;
class Text;
}  // namespace eng

namespace pegfall {

class KeyPad : public eng::Component {
public:
    enum class Mode { Seed, Name };
    using AcceptHandler = std::function<bool(const std::string&)>;

    static constexpr const char* seedKeys = "0123456789ABCDEF";
    static constexpr const char* nameKeys = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

    // Authored references (KeyPad::Build sets them).
    eng::Ref<eng::GameObject> panel;
    eng::Ref<eng::Text> titleText;
    eng::Ref<eng::Text> entryText;
    eng::Ref<eng::Text> messageText;
    eng::Ref<eng::GameObject> seedGrid;
    eng::Ref<eng::GameObject> nameGrid;
    // The letter keys, whose captions follow the case.
    std::vector<eng::Ref<eng::Button>> letterKeys;
    // Runs at every key press (the owner plays its click).
    std::function<void()> onKey;

    // Run-time state.
    Mode mode = Mode::Seed;
    std::string entry;
    bool lowerCase = false;

    // Builds the pad, closed, under `parent` (a canvas or an element filling it).
    static KeyPad& Build(eng::Scene& scene, eng::GameObject& parent);

    void Open(Mode openMode, const std::string& title, const std::string& initial, AcceptHandler onAccept);
    void Close();
    bool IsOpen() const;

    // The pad's keys, also reachable from code.
    void Type(char key);
    void Backspace();
    void ToggleCase();
    // Hands the entry to the accept handler; closes the pad when it is taken.
    void Accept();
    void ShowMessage(const std::string& text);

    // The longest entry: 16 digits for a seed, 24 characters for a name.
    int MaxLength() const;

private:
    void ShowEntry();
    void ShowCase();

    AcceptHandler accept;
};

}  // namespace pegfall
