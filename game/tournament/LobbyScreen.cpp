/*
 * Binds the lobby's controls to a Lobby model and shows its history in pages. Start() finds or
 * installs the platform and builds the model on it; after that Update() compares revision counters
 * with the last ones handled and redraws only on a change. Refresh() is the one path that reloads
 * data: it fills `history`, lets ShowOnlineState() replace it in the online view, then clamps the
 * page and calls ShowPage(). Seeds and names are entered through the shared key pad, whose
 * handlers call the model and return whether it accepted.
 */
#include "game/tournament/LobbyScreen.h"

#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "engine/audio/SynthClips.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/text/Culture.h"
#include "engine/ui/Text.h"
#include "game/tournament/KeyPad.h"
#include "game/tournament/MatchSeed.h"
#ifdef PEGFALL_ONLINE
#include "game/tournament/OnlineLobby.h"
#endif

namespace pegfall {

namespace {

#ifdef PEGFALL_ONLINE
// The online results as history rows: name, where the score counts, the
// score, and whether it is verified.
void AddOnlineRows(std::vector<LobbyRow>& rows, const std::vector<OnlineResult>& results, const std::string& where) {
    // The rank starts again at 1 in each call, so the pool and the day's list are numbered
    // separately. `seedValue` and `board` stay unset, as a result carries no seed to replay.
    int rank = 0;
    for (const OnlineResult& result : results) {
        LobbyRow row;
        row.matchId = result.match;
        row.date = std::to_string(++rank) + ". " + result.name;
        row.seed = where;
        row.score = eng::Culture::Current().FormatNumber(result.score, 0);
        row.state = result.pending ? "Pending" : "Verified";
        rows.push_back(std::move(row));
    }
}
#endif

}  // namespace

void LobbyScreen::Start() {
    platform = engine().FindService<LocalPlatform>();
    if (!platform) {
        // The lobby is the local platform's own screen: it brings the platform up
        // (over the data folder) when the program has not.
        eng::Log::Info("The lobby started the local platform over the data folder");
        platform = &LocalPlatform::Install(engine());
    }
    // The model keeps a reference to the platform, so the platform must be found or installed
    // first.
    model = std::make_unique<Lobby>(*platform);
    if (keyPad) keyPad->onKey = [this] { Click(); };
    if (music) {
        music->clip = eng::SynthClips::Shared().menuMusic;
        music->loop = true;
    }
    if (clicks) clicks->clip = eng::SynthClips::Shared().uiClick;
    // Volumes are set before Play(), so the music does not begin at some other level.
    ApplyVolumes();
    if (music) music->Play();
    Refresh();
}

void LobbyScreen::Update() {
    if (platform && platform->VolumeRevision() != appliedVolumeRevision) ApplyVolumes();
    // A score that waited for the records landed (or began waiting): the history shows it.
    if (platform && platform->PendingRevision() != shownPendingRevision) Refresh();
#ifdef PEGFALL_ONLINE
    // The cast gives null for a plain local platform, which then skips the online check.
    if (OnlineLobby* online = dynamic_cast<OnlineLobby*>(platform);
        online && online->OnlineRevision() != appliedOnlineRevision)
        Refresh();
#endif
}

void LobbyScreen::ShowOnlineState() {
#ifdef PEGFALL_ONLINE
    OnlineLobby* online = dynamic_cast<OnlineLobby*>(platform);
    if (!online) return;
    // Remembered at once; otherwise Update() would see a difference and refresh on every frame.
    appliedOnlineRevision = online->OnlineRevision();
    // A records or boards problem keeps the line; the online status uses it only when there is
    // neither.
    if (recordsText && model->RecordsProblem().empty() && model->BoardsProblem().empty()) {
        std::string line = online->Status();
        if (online->WaitingSubmissions() > 0)
            line += eng::Format(" ({0} scores wait to be sent)", online->WaitingSubmissions());
        recordsText->SetText(line);
    }
    if (viewButtonText) viewButtonText->SetText(showOnline ? "History" : "Online");
    if (!showOnline) return;
    // Drops the local rows Refresh() has just loaded. The pool's results come first, then the
    // leaderboard, in one list that is paged as a whole.
    history.clear();
    if (online->LastPool() > 0) AddOnlineRows(history, online->PoolResults(), eng::Format("Pool {0}", online->LastPool()));
    AddOnlineRows(history, online->Leaderboard(), "Today");
#endif
}

void LobbyScreen::ToggleResults() {
    Click();
#ifdef PEGFALL_ONLINE
    OnlineLobby* online = dynamic_cast<OnlineLobby*>(platform);
    if (!online) {
        ShowMessage("Online results need a tournament server (play --server URL).");
        return;
    }
    showOnline = !showOnline;
    // The two views differ in length, so a page number from one means nothing in the other.
    page = 0;
    // Refresh() below shows the results held at that moment; when the online revision changes
    // later, Update() draws them again.
    if (showOnline) online->RefreshResults();
    Refresh();
#else
    ShowMessage("This build plays offline only.");
#endif
}

void LobbyScreen::ApplyVolumes() {
    if (!platform) return;
    // Storing the revision keeps Update() from setting the same volumes again on each frame.
    appliedVolumeRevision = platform->VolumeRevision();
    if (music) music->SetVolume(platform->MusicVolume());
    if (clicks) clicks->SetVolume(platform->SfxVolume());
}

void LobbyScreen::Click() {
    if (clicks && clicks->clip) clicks->PlayOneShot(clicks->clip);
}

void LobbyScreen::ShowMessage(const std::string& text) {
    if (messageText) messageText->SetText(text);
}

void LobbyScreen::Refresh() {
    if (!model) return;
    if (playerText) playerText->SetText("Player: " + model->PlayerName());
    // Marks this revision as shown, so Update() does not refresh again until it changes.
    if (platform) shownPendingRevision = platform->PendingRevision();
    history = model->History();
    if (recordsText) {
        const std::string boards = model->BoardsProblem();
        // One line serves both problems, and the boards come first because without them no match
        // can start.
        recordsText->SetText(boards.empty() ? model->RecordsProblem() : boards);
    }
    ShowOnlineState();
    // Clamped only now, since ShowOnlineState() may have swapped the list for a shorter one and
    // left `page` past its end.
    page = std::clamp(page, 0, PageCount() - 1);
    ShowPage();
}

int LobbyScreen::PageCount() const {
    const int count = static_cast<int>(history.size());
    // Divides rounding up: 13 entries at 6 a page would give (13 + 5) / 6 = 3 pages. An empty list
    // still has one page, which keeps the upper bound of the clamp in Refresh() from falling below
    // 0.
    return std::max(1, (count + rowsShown - 1) / rowsShown);
}

void LobbyScreen::ShowPage() {
    const int first = page * rowsShown;
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        RowView& view = rows[static_cast<size_t>(i)];
        const int index = first + i;
        const bool shown = index < static_cast<int>(history.size());
        // Views beyond the end of the list are hidden, as on a last page that is partly filled;
        // their old texts stay but are not seen.
        if (view.root) view.root->SetActive(shown);
        if (!shown) continue;
        const LobbyRow& row = history[static_cast<size_t>(index)];
        if (view.date) view.date->SetText(row.date);
        if (view.board) view.board->SetText(row.board);
        if (view.seed) view.seed->SetText(row.seed);
        if (view.score) view.score->SetText(row.score);
        if (view.state) view.state->SetText(row.state);
    }
    if (emptyText)
        emptyText->SetText(!history.empty() ? ""
                           : showOnline     ? "No online results yet."
                                            : "No matches yet. Start one!");
    if (pageText) pageText->SetText(eng::Format("Page {0} of {1}", page + 1, PageCount()));
}

void LobbyScreen::NewMatch() {
    Click();
#ifdef PEGFALL_ONLINE
    // Online, the server deals the seed; the game loads once it has.
    if (OnlineLobby* online = dynamic_cast<OnlineLobby*>(platform)) {
        // A true result only means the request was made, so nothing is started here; a refusal
        // shows the status instead.
        if (!online->RequestMatch()) ShowMessage(online->Status());
        return;
    }
#endif
    // Both tests are needed: a model without a reason to give leaves the message line as it was.
    if (model && model->StartNewMatch() == 0 && !model->Message().empty()) ShowMessage(model->Message());
}

void LobbyScreen::OpenSeedPad() {
    Click();
    if (!keyPad || !model) return;
    keyPad->Open(KeyPad::Mode::Seed, "Play a seed", "", [this](const std::string& text) {
        const bool started = model->PlaySeed(text);
        // Shown after success as well as refusal, so an older complaint is replaced. The returned
        // value decides whether the pad closes.
        keyPad->ShowMessage(model->Message());
        return started;
    });
}

void LobbyScreen::OpenNamePad() {
    Click();
    if (!keyPad || !model) return;
    keyPad->Open(KeyPad::Mode::Name, "Your name", model->PlayerName(), [this](const std::string& text) {
        const bool renamed = model->Rename(text);
        keyPad->ShowMessage(model->Message());
        // The player line and the rest of the screen are redrawn only once the new name has been
        // taken.
        if (renamed) Refresh();
        return renamed;
    });
}

void LobbyScreen::PickRow(int index) {
    Click();
    // `index` counts rows on the visible page, not in the whole history: at 6 rows a page, row 3
    // of page 2 (both from 0) is entry 15.
    const int at = page * rowsShown + index;
    // An online result is someone's score, not a seed to play.
    if (showOnline) return;
    if (!keyPad || !model || at < 0 || at >= static_cast<int>(history.size())) return;
    const LobbyRow& row = history[static_cast<size_t>(at)];
    if (!row.seedValue) {
        ShowMessage("That score was made outside a lobby match and has no seed to play.");
        return;
    }
    // Through the pad, so a stray tap on the history never starts a match.
    keyPad->Open(KeyPad::Mode::Seed, "Play this seed again", MatchSeed::Format(*row.seedValue),
                 [this](const std::string& text) {
                     const bool started = model->PlaySeed(text);
                     keyPad->ShowMessage(model->Message());
                     return started;
                 });
}

void LobbyScreen::OlderPage() {
    Click();
    // Local history runs newest first, so going older means a higher page number. At the last page
    // the press only clicks and redraws.
    if (page + 1 < PageCount()) ++page;
    ShowPage();
}

void LobbyScreen::NewerPage() {
    Click();
    if (page > 0) --page;
    ShowPage();
}

void LobbyScreen::ProgressionRoom() {
    Click();
    if (model) model->EnterProgressionRoom();
}

void LobbyScreen::Back() {
    Click();
    if (model) model->Back();
}

}  // namespace pegfall
