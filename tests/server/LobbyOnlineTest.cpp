// The lobby played online: the server deals the match, and the rows switch
// to the pool's results and the day's leaderboard with verified scores.

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/render/Renderer.h"
#include "engine/storage/StoredSettings.h"
#include "engine/text/Culture.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/scenes/SceneNames.h"
#include "game/scenes/Scenes.h"
#include "game/tournament/LobbyScreen.h"
#include "game/tournament/NetworkPlatform.h"
#include "game/tournament/OnlineBot.h"
#include "game/tournament/TournamentService.h"
#include "server/ServiceFixture.h"

namespace {

using namespace service_test;

// Two bots first play a match each through the real service, which fills the records. The lobby
// then opens on Ann's data folder and is checked against what those matches left behind.
TEST(OnlineLobby, DealsMatchesFromTheServerAndShowsVerifiedResults) {
    Service service(1);
    for (const auto& [name, style] : std::vector<std::pair<std::string, uint64_t>>{{"Ann", 1}, {"Bob", 2}}) {
        pegfall::OnlineBotDef def;
        def.server = service.Url();
        def.dataFolder = service.PlayerFolder(name);
        def.name = name;
        def.style = style;
        // RunOnlineBot returns once the bot is done, so Ann's match is over before Bob asks for
        // his. The default pool size of 3 leaves room for both in one pool, which the four rows
        // below rely on.
        ASSERT_TRUE(pegfall::RunOnlineBot(def).finished);
    }
    eng::ScopedCulture culture{"en-US"};
    eng::Engine engine;
    eng::StoredSettings::Install(engine, service.PlayerFolder("Ann"));
    engine.Service<eng::Input>();
    engine.Service<eng::Renderer>().SetBackend(std::make_unique<eng::NullRenderBackend>(eng::Vec2{540.0f, 960.0f}));
    pegfall::NetworkPlatformDef def;
    def.server = service.Url();
    def.local.dataFolder = service.PlayerFolder("Ann");
    pegfall::NetworkPlatform& platform = pegfall::NetworkPlatform::Install(engine, def);
    pegfall::RegisterScenes(engine.scenes);
    pegfall::TournamentService::LaunchLobby();
    // A frame advances the game by a fixed 1/60 s whatever real time has passed, so waiting for
    // the server needs WaitFor around it.
    auto frames = [&](int count) {
        for (int i = 0; i < count; ++i) engine.Frame(1.0f / 60.0f);
    };
    frames(3);
    ASSERT_EQ(engine.activeScene()->name(), game::SceneNames::Lobby);
    // Feeds an event at the middle of the named object: x 100 and width 80 give 140. The ASSERT
    // leaves just this lambda, so the test itself goes on after a missing object.
    auto tap = [&](const std::string& name) {
        eng::GameObject* object = engine.activeScene()->Find(name);
        ASSERT_NE(object, nullptr) << name;
        const eng::RectF rect = object->GetComponent<eng::RectTransform>()->ScreenRect();
        eng::EventSystem::current(engine)->Feed(
            {0, {rect.x + rect.width * 0.5f, rect.y + rect.height * 0.5f}, true, true, false});
        frames(1);
    };
    // The screen belongs to the lobby scene, so this reference is used only up to the tap on
    // NewMatch, which leads to another scene.
    pegfall::LobbyScreen& screen = *engine.activeScene()->FindObjectOfType<pegfall::LobbyScreen>();
    EXPECT_EQ(screen.history.size(), 1u) << "Ann's own match, from the local records";

    tap("Results");
    // The rows come from the server, so the condition runs a frame at each poll and gives up after
    // 10 s of real time.
    ASSERT_TRUE(WaitFor([&] { frames(1); return screen.history.size() >= 4; }, 10.0));
    EXPECT_EQ(screen.viewButtonText->text, "History");
    // The pool of Ann's match, then today's leaderboard: both players, best
    // first, both verified.
    ASSERT_EQ(screen.history.size(), 4u);
    const std::string pool = "Pool " + std::to_string(platform.LastPool());
    const std::vector<std::string> where = {pool, pool, "Today", "Today"};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(screen.history[i].seed, where[i]);
        // Ranks start again with the second list: i = 0, 1, 2, 3 expect 1, 2, 1, 2.
        EXPECT_EQ(screen.history[i].date.substr(0, 3), i % 2 == 0 ? "1. " : "2. ");
        EXPECT_EQ(screen.history[i].state, "Verified");
    }
    // The same two matches make up both lists, so the best scores agree.
    EXPECT_EQ(screen.history[0].score, screen.history[2].score);
    EXPECT_NE(screen.recordsText->text.find("Online"), std::string::npos);

    // A new match is the server's: the game loads on the seed it dealt.
    tap("NewMatch");
    ASSERT_TRUE(WaitFor([&] { frames(1); return platform.InMatch(); }, 10.0));
    frames(1);
    EXPECT_EQ(engine.activeScene()->name(), game::SceneNames::Game);
    ASSERT_TRUE(platform.CurrentOnlineMatch().has_value());
    EXPECT_EQ(platform.CurrentMatch()->seed, platform.CurrentOnlineMatch()->seed);
    // One match for each bot, plus the one just dealt.
    EXPECT_EQ(service.Count("SELECT count(*) FROM matches"), 3);
}

}  // namespace
