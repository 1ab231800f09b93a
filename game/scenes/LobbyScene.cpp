/*
 * Builds the lobby as a tree of interface elements and ties it to a LobbyScreen on the canvas
 * root. The builder keeps no state of its own: it stores pointers to labels, sounds and rows in
 * the screen's fields, and the buttons call back into the screen's methods. The history's headings
 * and cells take their places from one shared set of columns, so moving a column shifts both.
 */
#include "game/scenes/LobbyScene.h"

#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/tournament/KeyPad.h"
#include "game/tournament/LobbyScreen.h"
#include "game/tournament/PlatformUi.h"

namespace pegfall {

namespace ui = platform_ui;

namespace {

// The history's columns inside a 1000-unit row, on two lines: the board and
// the score above, the date, the seed and the state below. Each column's box
// is apart from the others and wide enough for its longest text in any
// culture (a date of 22 characters, 16 hexadecimal digits), so none runs into
// the next.
struct Column {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    eng::HorizontalAlign align = eng::HorizontalAlign::Left;
    float fontSize = 28.0f;
};
// Taken as centres, the upper line's boxes span -480 to 130 and 140 to 480; the lower line's span
// -480 to -50, -40 to 290 and 300 to 480. That leaves 10 units between neighbours and 20 at the
// row's edges, so widening one column means moving or narrowing the next.
constexpr Column kBoard{-175.0f, 20.0f, 610.0f, eng::HorizontalAlign::Left, 30.0f};
constexpr Column kScore{310.0f, 20.0f, 340.0f, eng::HorizontalAlign::Right, 30.0f};
constexpr Column kDate{-265.0f, -20.0f, 430.0f, eng::HorizontalAlign::Left, 24.0f};
constexpr Column kSeed{125.0f, -20.0f, 330.0f, eng::HorizontalAlign::Left, 24.0f};
constexpr Column kState{390.0f, -20.0f, 180.0f, eng::HorizontalAlign::Right, 24.0f};

// The fixed height of 40 matches the columns' y of 20 and -20: the two lines meet without
// overlapping and together take 80 of a row's 86 units.
ui::Box InRow(const Column& column) {
    ui::Box box;
    box.size = {column.width, 40.0f};
    box.position = {column.x, column.y};
    return box;
}

eng::Text& Cell(eng::Scene& scene, eng::GameObject& row, const char* name, const Column& column,
                const std::string& text) {
    return ui::Label(scene, row, name, InRow(column), text, column.fontSize, column.align);
}

}  // namespace

void BuildLobbyScene(eng::Scene& scene) {
    // Holds back the awakening of what is built until the function ends. LobbyScreen is added
    // before its labels, rows and key pad exist, and its fields are filled in step by step below.
    eng::ConstructionScope construction(scene);
    scene.CreateGameObject("EventSystem")->AddComponent<eng::EventSystem>();
    eng::Canvas& canvas = ui::MakeCanvas(scene, "LobbyCanvas", 0);
    // The whole 1080 x 1920 layout stays on screen on narrow phones too.
    canvas.scaleMode = eng::CanvasScaleMode::FitReference;
    eng::GameObject& root = canvas.gameObject();
    LobbyScreen& screen = *root.AddComponent<LobbyScreen>();
    // The click handlers copy this bare pointer and use it unchecked, so the screen must live as
    // long as the buttons do; both belong to this scene.
    LobbyScreen* self = &screen;

    eng::GameObject& audio = *scene.CreateGameObject("LobbyAudio");
    screen.music = audio.AddComponent<eng::AudioSource>();
    screen.music->playOnAwake = false;
    // The menus' loop carries on from the start menu and cross-fades into the match's.
    screen.music->fadeInSeconds = 1.0f;
    screen.music->releaseSeconds = 1.5f;
    screen.music->continueReleased = true;
    screen.clicks = audio.AddComponent<eng::AudioSource>();
    screen.clicks->playOnAwake = false;

    // The colour reaches past the layout's frame into the screen's margins.
    ui::Panel(scene, root, "Backdrop", ui::Bleed(), ui::Palette::background).raycastTarget = false;
    // Shares the backdrop's colour, so no edge shows where the layout's frame ends.
    eng::GameObject& page = ui::Panel(scene, root, "Background", ui::Fill(), ui::Palette::background).gameObject();
    ui::Label(scene, page, "Title", ui::FromTop({0, 110}, {1000, 100}), "Tournament lobby", 68.0f).bold = true;

    screen.playerText = &ui::Label(scene, page, "Player", ui::FromTop({-170, 240}, {640, 80}), "Player", 44.0f,
                                   eng::HorizontalAlign::Left);
    ui::MakeButton(scene, page, "Rename", ui::FromTop({360, 240}, {300, 96}), "Rename",
                   [self] { self->OpenNamePad(); }, ui::Palette::quietButton);

    ui::MakeButton(scene, page, "NewMatch", ui::FromTop({-135, 400}, {630, 140}), "New match",
                   [self] { self->NewMatch(); });
    // The rows' other view: the online results (see LobbyScreen).
    eng::Button& results = ui::MakeButton(scene, page, "Results", ui::FromTop({330, 400}, {240, 140}), "Online",
                                          [self] { self->ToggleResults(); }, ui::Palette::quietButton);
    // The button's caption is its child text, fetched here so that the screen can reach it.
    screen.viewButtonText = results.gameObject().GetComponentInChildren<eng::Text>();
    ui::MakeButton(scene, page, "PlaySeed", ui::FromTop({0, 560}, {900, 110}), "Play a seed",
                   [self] { self->OpenSeedPad(); }, ui::Palette::quietButton);
    screen.messageText = &ui::Label(scene, page, "Message", ui::FromTop({0, 660}, {1000, 60}), "", 32.0f);
    screen.messageText->color = ui::Palette::warning;
    screen.messageText->wrap = true;

    // The history: a header and a page of rows, newest first.
    eng::GameObject& header = ui::Element(scene, page, "HistoryHeader", ui::FromTop({0, 750}, {1000, 80})).gameObject();
    // Each name serves as both the object's name and the heading shown.
    for (auto [name, column] : {std::pair{"Board", kBoard}, std::pair{"Score", kScore}, std::pair{"Date", kDate},
                                std::pair{"Seed", kSeed}, std::pair{"State", kState}})
        Cell(scene, header, name, column, name).color = ui::Palette::dim;
    // Shares the first row's place (850 against 840), so a text here and a visible first row would
    // overlap.
    screen.emptyText = &ui::Label(scene, page, "Empty", ui::FromTop({0, 850}, {1000, 80}), "", 34.0f);
    screen.emptyText->color = ui::Palette::dim;
    // Rows stand 96 units apart and are 86 high, leaving gaps of 10: row 0 is at 840, row 3 at
    // 1128. Raising rowsShown brings the last row closer to the paging buttons, which stay at
    // 1640.
    for (int i = 0; i < LobbyScreen::rowsShown; ++i) {
        // The button's own caption stays empty because the cells carry the text. The handler
        // copies i, so each button reports its place on the page, not an entry's place in the
        // whole history.
        eng::Button& button = ui::MakeButton(scene, page, "Row" + std::to_string(i),
                                             ui::FromTop({0, 840.0f + 96.0f * static_cast<float>(i)}, {1000, 86}), "",
                                             [self, i] { self->PickRow(i); }, ui::Palette::panel);
        eng::GameObject& row = button.gameObject();
        LobbyScreen::RowView view;
        view.root = &row;
        view.board = &Cell(scene, row, "Board", kBoard, "");
        view.board->bold = true;
        view.score = &Cell(scene, row, "Score", kScore, "");
        view.date = &Cell(scene, row, "Date", kDate, "");
        view.seed = &Cell(scene, row, "Seed", kSeed, "");
        view.state = &Cell(scene, row, "State", kState, "");
        // Added in loop order, so rows[i] is the row whose button calls PickRow(i). The view holds
        // plain pointers; the objects belong to the scene.
        screen.rows.push_back(view);
    }
    ui::MakeButton(scene, page, "Newer", ui::FromTop({-330, 1640}, {300, 90}), "Newer", [self] { self->NewerPage(); },
                   ui::Palette::quietButton);
    screen.pageText = &ui::Label(scene, page, "PageNumber", ui::FromTop({0, 1640}, {340, 80}), "", 32.0f);
    ui::MakeButton(scene, page, "Older", ui::FromTop({330, 1640}, {300, 90}), "Older", [self] { self->OlderPage(); },
                   ui::Palette::quietButton);
    screen.recordsText = &ui::Label(scene, page, "Records", ui::FromTop({0, 1730}, {1000, 70}), "", 28.0f);
    screen.recordsText->color = ui::Palette::warning;
    screen.recordsText->wrap = true;

    ui::MakeButton(scene, page, "ProgressionRoom", ui::FromTop({-250, 1830}, {460, 110}), "Progression room",
                   [self] { self->ProgressionRoom(); }, ui::Palette::quietButton);
    ui::MakeButton(scene, page, "Back", ui::FromTop({250, 1830}, {460, 110}), "Back to menu", [self] { self->Back(); },
                   ui::Palette::quietButton);

    // Built last and on the root instead of the page, so it follows the page among the root's
    // children.
    screen.keyPad = &KeyPad::Build(scene, root);
}

}  // namespace pegfall
