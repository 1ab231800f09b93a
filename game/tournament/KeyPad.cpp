/*
 * Builds a modal key pad and keeps the text being typed on it. Build() lays out two key grids in
 * one box and leaves the pad closed; Open() picks the grid by mode and stores the handler that
 * will judge the entry. Each key changes `entry` through Type() or Backspace(), which redraw it,
 * and Accept() passes it to the handler, closing the pad only when the handler returns true.
 * Lengths are counted in UTF-8 code points, not bytes, because an initial name may hold letters
 * the pad itself cannot type.
 */
#include "game/tournament/KeyPad.h"

#include <cctype>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/tournament/LocalPlatform.h"
#include "game/tournament/PlatformUi.h"

namespace pegfall {

namespace ui = platform_ui;

namespace {
// UTF-8: the bytes of the last code point of a non-empty text.
size_t LastCodePointLength(const std::string& text) {
    // Steps back over continuation bytes (binary 10xxxxxx) until a lead byte is reached. For "é",
    // stored as C3 A9, A9 is a continuation byte, so the length is 2.
    size_t length = 1;
    while (length < text.size() && (static_cast<unsigned char>(text[text.size() - length]) & 0xC0u) == 0x80u) ++length;
    return length;
}

size_t CodePoints(const std::string& text) {
    size_t count = 0;
    // Every code point has exactly one byte that is not a continuation byte, so counting those
    // counts code points.
    for (unsigned char c : text)
        if ((c & 0xC0u) != 0x80u) ++count;
    return count;
}

// A grid of keys, `columns` wide, from the top centre at `top`.
void KeyGrid(eng::Scene& scene, eng::GameObject& parent, KeyPad& pad, const char* keys, int columns,
             eng::Vec2 key, eng::Vec2 step, float top, std::vector<eng::Ref<eng::Button>>* letters) {
    const int count = static_cast<int>(std::char_traits<char>::length(keys));
    for (int i = 0; i < count; ++i) {
        const char c = keys[i];
        // Centres the columns on x = 0: with 4 columns and a step of 230 they lie at -345, -115,
        // 115 and 345.
        const float x = (static_cast<float>(i % columns) - static_cast<float>(columns - 1) * 0.5f) * step.x;
        const float y = top + static_cast<float>(i / columns) * step.y;
        // The click handler keeps a reference to the pad, so the pad must live as long as its
        // keys.
        eng::Button& button = ui::MakeButton(scene, parent, std::string("Key") + c, ui::FromTop({x, y}, key),
                                             std::string(1, c), [&pad, c] { pad.Type(c); }, ui::Palette::quietButton);
        // Only letters are collected, as digits have no case to follow.
        if (letters && std::isalpha(static_cast<unsigned char>(c))) letters->emplace_back(&button);
    }
}
}  // namespace

KeyPad& KeyPad::Build(eng::Scene& scene, eng::GameObject& parent) {
    eng::RectTransform& root = ui::Element(scene, parent, "KeyPad", ui::Fill());
    KeyPad& pad = *root.gameObject().AddComponent<KeyPad>();

    // A dimmer over the whole screen that takes every pointer the pad does not.
    eng::UiImage& dimmer = ui::Panel(scene, root.gameObject(), "Dimmer", ui::Bleed(), eng::Color(0, 0, 0, 0.6f));
    pad.panel = &dimmer.gameObject();
    // Placed from the dimmer's centre: the dimmer reaches far past the
    // screen, so its top is nowhere near the screen's.
    ui::Box centred;
    centred.size = {1020, 1500};
    eng::GameObject& box = ui::Panel(scene, dimmer.gameObject(), "Box", centred, ui::Palette::panel).gameObject();
    pad.titleText = &ui::Label(scene, box, "Title", ui::FromTop({0, 80}, {960, 80}), "", 52.0f);
    pad.titleText->bold = true;
    pad.entryText = &ui::Label(scene, box, "Entry", ui::FromTop({0, 190}, {960, 100}), "", 60.0f);
    pad.messageText = &ui::Label(scene, box, "Message", ui::FromTop({0, 280}, {960, 70}), "", 32.0f);
    pad.messageText->color = ui::Palette::warning;
    pad.messageText->wrap = true;

    // Both grids fill the same box and overlap, so Open() must leave just one of them active.
    eng::GameObject& seeds = ui::Element(scene, box, "SeedKeys", ui::Fill()).gameObject();
    KeyGrid(scene, seeds, pad, seedKeys, 4, {200, 120}, {230, 145}, 420, nullptr);
    pad.seedGrid = &seeds;

    eng::GameObject& names = ui::Element(scene, box, "NameKeys", ui::Fill()).gameObject();
    // 36 keys in 6 columns make 6 rows, the last at 400 + 5 * 122 = 1010, above the row of special
    // keys at 1150.
    KeyGrid(scene, names, pad, nameKeys, 6, {150, 105}, {165, 122}, 400, &pad.letterKeys);
    ui::MakeButton(scene, names, "KeyCase", ui::FromTop({-330, 1150}, {260, 105}), "Aa", [&pad] { pad.ToggleCase(); },
                   ui::Palette::quietButton);
    ui::MakeButton(scene, names, "KeySpace", ui::FromTop({0, 1150}, {330, 105}), "Space", [&pad] { pad.Type(' '); },
                   ui::Palette::quietButton);
    pad.nameGrid = &names;

    // A child of the box rather than of a grid, so it works in both modes.
    ui::MakeButton(scene, box, "KeyDelete", ui::FromTop({330, 1150}, {260, 105}), "Del", [&pad] { pad.Backspace(); },
                   ui::Palette::quietButton);
    ui::MakeButton(scene, box, "Cancel", ui::FromTop({-250, 1340}, {420, 120}), "Cancel", [&pad] { pad.Close(); },
                   ui::Palette::quietButton);
    ui::MakeButton(scene, box, "OK", ui::FromTop({250, 1340}, {420, 120}), "OK", [&pad] { pad.Accept(); });

    dimmer.gameObject().SetActive(false);
    return pad;
}

int KeyPad::MaxLength() const { return mode == Mode::Seed ? 16 : LocalPlatform::maxPlayerNameLength; }

bool KeyPad::IsOpen() const { return panel && panel->activeSelf(); }

// Opening replaces the entry and handler of an earlier use, but `lowerCase` carries over, so the
// captions are redrawn to match. `initial` is not cut to MaxLength(); a longer one stays and
// Type() adds nothing until it is shortened.
void KeyPad::Open(Mode openMode, const std::string& title, const std::string& initial, AcceptHandler onAccept) {
    mode = openMode;
    entry = initial;
    accept = std::move(onAccept);
    if (titleText) titleText->SetText(title);
    if (seedGrid) seedGrid->SetActive(mode == Mode::Seed);
    if (nameGrid) nameGrid->SetActive(mode == Mode::Name);
    ShowMessage("");
    ShowEntry();
    ShowCase();
    if (panel) panel->SetActive(true);
}

void KeyPad::Close() {
    // Lets go of whatever the handler captured.
    accept = nullptr;
    if (panel) panel->SetActive(false);
}

void KeyPad::Type(char key) {
    if (onKey) onKey();
    // Tested after onKey, so a full entry still gives the key press its click.
    if (static_cast<int>(CodePoints(entry)) >= MaxLength()) return;
    // The keys send the upper-case letter whatever their caption shows; the case is applied here,
    // and only to names.
    if (mode == Mode::Name && lowerCase) key = static_cast<char>(std::tolower(static_cast<unsigned char>(key)));
    entry.push_back(key);
    ShowEntry();
}

void KeyPad::Backspace() {
    if (onKey) onKey();
    if (entry.empty()) return;
    entry.erase(entry.size() - LastCodePointLength(entry));
    ShowEntry();
}

void KeyPad::ToggleCase() {
    if (onKey) onKey();
    lowerCase = !lowerCase;
    ShowCase();
}

void KeyPad::Accept() {
    if (onKey) onKey();
    // The handler may open the pad again or start a scene load; keep it alive
    // across the call.
    AcceptHandler handler = accept;
    // With no handler, OK simply closes the pad. A refusal leaves the entry as typed for the
    // player to correct.
    if (!handler || handler(entry)) Close();
}

void KeyPad::ShowMessage(const std::string& text) {
    if (messageText) messageText->SetText(text);
}

void KeyPad::ShowEntry() {
    // The underscore is a cursor for display only and is never part of `entry`.
    if (entryText) entryText->SetText(entry + "_");
}

void KeyPad::ShowCase() {
    for (const eng::Ref<eng::Button>& key : letterKeys) {
        if (!key) continue;
        eng::Text* caption = platform_ui::Caption(*key);
        if (!caption || caption->text.empty()) continue;
        const unsigned char c = static_cast<unsigned char>(caption->text[0]);
        caption->SetText(std::string(1, static_cast<char>(lowerCase ? std::tolower(c) : std::toupper(c))));
    }
}

}  // namespace pegfall
