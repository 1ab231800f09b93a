// The start menu as a player sees it, drawn on a common (9:16) screen, on the
// narrowest portrait screen the game supports (9:20) and on a tablet (3:4): in every view (the
// menu, each tutorial page, the settings panel, the more-games panel with
// each slide) every text that shows is laid out inside its own box and
// inside the screen, and every control lies inside the screen.

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/OffscreenRenderBackend.h"
#include "engine/render/Renderer.h"
#include "engine/render/SdlTextCache.h"
#include "engine/storage/StoredSettings.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "game/FrameScripts/MenuManager.h"
#include "game/FrameScripts/MoreGames.h"
#include "game/FrameScripts/SettingsManager.h"
#include "game/FrameScripts/TutorialManager.h"
#include "game/FrameScripts/TutorialScreen.h"
#include "game/scenes/SceneNames.h"
#include "game/scenes/Scenes.h"
#include "engine/text/Culture.h"
#include "engine/ui/Text.h"
#include "game/tournament/MatchStore.h"
#include "game/scenes/StartMenuScene.h"
#include "game/tournament/LocalPlatform.h"
#include "support/TempFolder.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
// Half a pixel of rounding in the text layout.
constexpr float kSlack = 1.0f;

struct ShownText {
    std::string text;
    eng::TextCommand command;
};

// Draws for real (the pictures are what a player sees) and keeps the texts of
// the last frame, to measure them as the text renderer lays them out.
class RecordingBackend : public eng::OffscreenRenderBackend {
public:
    using OffscreenRenderBackend::OffscreenRenderBackend;
    void Draw(const eng::DrawList& list, eng::ArtLibrary& art) override {
        texts.clear();
        for (const eng::TextCommand& command : list.texts())
            if (command.color.a > 0.01f) texts.push_back({std::string(list.Text(command)), command});
        OffscreenRenderBackend::Draw(list, art);
    }
    std::vector<ShownText> texts;
};

struct Screen {
    const char* name;
    int width;
    int height;
};

class LayoutTest : public ::testing::TestWithParam<Screen> {
protected:
    void SetUp() override {
        surface = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGBA32);
        ASSERT_NE(surface, nullptr);
        measurer = SDL_CreateSoftwareRenderer(surface);
        ASSERT_NE(measurer, nullptr);
        textCache = std::make_unique<eng::SdlTextCache>(measurer, eng::FontFiles{});

        engine = std::make_unique<eng::Engine>();
        eng::StoredSettings::Install(*engine, folder.path);
        // Not a first launch: the play button goes to the lobby, the tutorial opens from its own button.
        eng::StoredSettings::Of(*engine).SetInt(pegfall::MenuManager::launchCountKey, 1);
        auto drawn = std::make_unique<RecordingBackend>(GetParam().width, GetParam().height);
        backend = drawn.get();
        ASSERT_TRUE(backend->valid());
        engine->Service<eng::Renderer>().SetBackend(std::move(drawn));
        pegfall::LocalPlatformDef def;
        def.dataFolder = folder.path;
        pegfall::LocalPlatform::Install(*engine, def);
        pegfall::RegisterStartMenuScene(engine->scenes);
        engine->scenes.LoadSceneNow(game::SceneNames::StartMenu);
        Seconds(0.2f);
    }
    void TearDown() override {
        engine.reset();
        textCache.reset();
        if (measurer) SDL_DestroyRenderer(measurer);
        if (surface) SDL_FreeSurface(surface);
    }

    void Seconds(float seconds) { engine->RunFrames(static_cast<int>(seconds / kFrame + 0.5f), kFrame); }
    template <typename T>
    T& Find() {
        T* found = engine->activeScene()->FindObjectOfType<T>();
        if (!found) throw std::runtime_error("component missing");
        return *found;
    }
    eng::RectF ScreenRect() const {
        return {0.0f, 0.0f, static_cast<float>(GetParam().width), static_cast<float>(GetParam().height)};
    }

    // Every text of the last frame that reaches the screen fits its box and the screen.
    void ExpectTextsFit(const std::string& view) {
        const eng::RectF screen = ScreenRect();
        int checked = 0;
        for (const ShownText& shown : backend->texts) {
            const eng::TextCommand& command = shown.command;
            const eng::RectF& box = command.box;
            const eng::Vec2 size = textCache->Measure(shown.text, command);
            float left = box.x;
            if (command.horizontal == eng::HorizontalAlign::Center) left = box.x + (box.width - size.x) * 0.5f;
            if (command.horizontal == eng::HorizontalAlign::Right) left = box.xMax() - size.x;
            // Texts of other pages and slides wait off the screen.
            if (left + size.x <= screen.x || left >= screen.xMax() || box.yMax() <= screen.y || box.y >= screen.yMax())
                continue;
            ++checked;
            const std::string what = view + ": \"" + shown.text + "\"";
            EXPECT_LE(size.x, box.width + kSlack) << what << " is wider than its box (" << size.x << " against " << box.width << ")";
            // A wrapped text that grows taller than its box runs into what lies below it.
            if (command.wrap) {
                EXPECT_LE(size.y, box.height + kSlack) << what << " is taller than its box";
            }
            EXPECT_GE(left, screen.x - kSlack) << what << " runs off the left edge";
            EXPECT_LE(left + size.x, screen.xMax() + kSlack) << what << " runs off the right edge";
        }
        EXPECT_GT(checked, 0) << view << ": no text on the screen";
    }
    // Every button that takes pointers in this view lies wholly on the screen.
    void ExpectControlsOnScreen(const std::string& view) {
        const eng::RectF screen = ScreenRect();
        for (eng::Button* button : engine->activeScene()->FindObjectsOfType<eng::Button>()) {
            const eng::RectF rect = button->gameObject().GetComponent<eng::RectTransform>()->ScreenRect();
            if (rect.width <= 1.0f || rect.xMax() <= screen.x || rect.x >= screen.xMax()) continue;
            if (!button->gameObject().activeInHierarchy()) continue;
            EXPECT_GE(rect.x, screen.x - kSlack) << view << ": " << button->gameObject().name << " is cut off";
            EXPECT_LE(rect.xMax(), screen.xMax() + kSlack) << view << ": " << button->gameObject().name << " is cut off";
            EXPECT_GE(rect.y, screen.y - kSlack) << view << ": " << button->gameObject().name << " is cut off";
            EXPECT_LE(rect.yMax(), screen.yMax() + kSlack) << view << ": " << button->gameObject().name << " is cut off";
        }
    }
    void ExpectFits(const std::string& view) {
        ExpectTextsFit(view);
        ExpectControlsOnScreen(view);
    }

    testing_support::TempFolder folder;
    std::unique_ptr<eng::Engine> engine;
    RecordingBackend* backend = nullptr;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* measurer = nullptr;
    std::unique_ptr<eng::SdlTextCache> textCache;
};

TEST_P(LayoutTest, EveryViewOfTheMenuFitsTheScreen) {
    ExpectFits("menu");

    Find<pegfall::TutorialManager>().showtuto();
    Seconds(0.5f);
    pegfall::TutorialScreen& pages = Find<pegfall::TutorialScreen>();
    for (int page = 0; page < pages.totalPages; ++page) {
        ExpectFits("tutorial page " + std::to_string(page));
        pages.NextPage();
        Seconds(0.5f);
    }
    Find<pegfall::TutorialManager>().hidetuto();
    Seconds(0.5f);

    pegfall::SettingsManager& settings = Find<pegfall::SettingsManager>();
    settings.ShowSettings();
    Seconds(0.5f);
    ExpectFits("settings");
    settings.closesettings();
    Seconds(0.5f);

    pegfall::MoreGames& more = Find<pegfall::MoreGames>();
    more.ToggleSlideshow();
    more.ShowInfo();
    Seconds(1.0f);
    const int slides = more.container->transform().childCount();
    for (int slide = 0; slide < slides; ++slide) {
        ExpectFits("more games, slide " + std::to_string(more.currentIndex));
        // Only the current slide is on the screen: its neighbours wait off it.
        for (int other = 0; other < slides; ++other) {
            const eng::RectF rect = more.container->transform().GetChild(other)->gameObject
                                        ->GetComponent<eng::RectTransform>()->ScreenRect();
            const bool current = other == more.currentIndex;
            EXPECT_EQ(rect.xMax() > ScreenRect().x && rect.x < ScreenRect().xMax(), current)
                << "slide " << other << " while slide " << more.currentIndex << " shows";
        }
        more.ChangeSlide(1);
        Seconds(0.7f);
    }
}

// The lobby's history in several cultures, with the longest texts a row can
// hold: every cell fits its own box, and the boxes of a row never meet, so no
// column runs into the next (the date once ran into the seed).
TEST_P(LayoutTest, TheLobbyHistoryColumnsNeverOverlap) {
    pegfall::LocalPlatform& platform = *engine->FindService<pegfall::LocalPlatform>();
    const char* boards[] = {"Dense Lattice", "Elevators", "A Board Whose Name Runs On And On Past Any Column", "-"};
    for (int i = 0; i < 6; ++i) {
        pegfall::MatchRecord match;
        match.seed = 0xFEDCBA9876543210ull - static_cast<uint64_t>(i);
        match.board = boards[i % 4];
        // Late in December at 23:59:59, the longest date and time in most cultures.
        match.started = "2026-12-26 23:59:5" + std::to_string(i);
        match.score = i % 2 ? "2147483647" : "1950";
        match.state = i % 3 == 0 ? pegfall::SubmissionState::Submitted : pegfall::SubmissionState::Pending;
        match.player = "Player";
        ASSERT_TRUE(platform.Store().InsertMatch(match)) << platform.Store().LastError();
    }
    pegfall::RegisterScenes(engine->scenes);
    for (const char* culture : {"en-US", "de-DE", "fr-FR", "ja-JP", "ru-RU", "pt-BR", "ar-EG", "hi-IN"}) {
        SCOPED_TRACE(culture);
        eng::ScopedCulture inCulture{culture};
        engine->scenes.LoadSceneNow(game::SceneNames::Lobby);
        Seconds(0.3f);
        ExpectFits(std::string("lobby in ") + culture);
        for (int row = 0; row < 5; ++row) {
            eng::GameObject* root = engine->activeScene()->Find("Row" + std::to_string(row));
            ASSERT_NE(root, nullptr);
            std::vector<std::pair<std::string, eng::RectF>> cells;
            for (eng::Transform* child : root->transform.children())
                if (child->gameObject->GetComponent<eng::Text>() && child->gameObject->name != "Caption")
                    cells.push_back({child->gameObject->name, child->gameObject->GetComponent<eng::RectTransform>()->ScreenRect()});
            ASSERT_EQ(cells.size(), 5u);
            for (size_t a = 0; a < cells.size(); ++a)
                for (size_t b = a + 1; b < cells.size(); ++b) {
                    const eng::RectF& p = cells[a].second;
                    const eng::RectF& q = cells[b].second;
                    const bool meet = p.x < q.xMax() && q.x < p.xMax() && p.y < q.yMax() && q.y < p.yMax();
                    EXPECT_FALSE(meet) << cells[a].first << " and " << cells[b].first << " in row " << row;
                }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, LayoutTest,
                         ::testing::Values(Screen{"Common", 540, 960}, Screen{"Narrow", 432, 960},
                                           Screen{"Tablet", 1536, 2048}),
                         [](const ::testing::TestParamInfo<Screen>& info) { return std::string(info.param.name); });

}  // namespace
