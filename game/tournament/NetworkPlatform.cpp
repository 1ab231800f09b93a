/*
 * Runs matches dealt by a server on top of the local platform and delivers their scores and
 * replays through a queue kept in the outbox file. A dealt match passes through RequestMatch
 * (seed), SubmitScore (claim) and the replay hook (queued entry), in that order. BeginFrame drives
 * the rest: it registers the player first, then sends waiting entries, asks for verdicts on sent
 * ones and fetches results in the lobby. Answers arrive in callbacks that clear an in-flight flag
 * or count and set the next due time or move the match between the waiting and unverified queues.
 */
#include "game/tournament/NetworkPlatform.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/storage/DataFolder.h"
#include "game/scenes/SceneNames.h"
#include "game/tournament/MatchSeed.h"

namespace pegfall {

namespace {

using nlohmann::json;

// An explicit data folder wins over the resolved one. The path comes back empty when neither gives
// a folder.
std::filesystem::path OutboxFile(const LocalPlatformDef& def) {
    std::filesystem::path folder = def.dataFolder;
    if (folder.empty()) {
        std::optional<std::filesystem::path> resolved = eng::DataFolder::Resolve();
        if (!resolved) return {};
        folder = *resolved;
    }
    return folder / OnlineOutbox::defaultFileName;
}

// The answer's JSON object, or an empty object when it is not one.
json Body(const HttpAnswer& answer) {
    // The false turns off exceptions: malformed text parses to a discarded value, which is not an
    // object, so callers get {} and their lookups find nothing.
    json body = json::parse(answer.body, nullptr, false);
    return body.is_object() ? body : json::object();
}

// Why the exchange failed, in a few words.
std::string Trouble(const HttpAnswer& answer) {
    if (answer.status == 0) return "no answer (" + answer.transportError + ")";
    const json body = Body(answer);
    // The type is checked before get, which throws on anything but a string. An answer 409 with
    // {"error":"closed"} reads "HTTP 409: closed"; without a usable error text it reads "HTTP
    // 409".
    if (body.contains("error") && body["error"].is_string())
        return "HTTP " + std::to_string(answer.status) + ": " + body["error"].get<std::string>();
    return "HTTP " + std::to_string(answer.status);
}

// Gives an empty list when there is no results array. Entries that are not objects are skipped,
// and absent fields take the defaults given here.
std::vector<OnlineResult> ReadResults(const json& body) {
    std::vector<OnlineResult> rows;
    if (!body.contains("results") || !body["results"].is_array()) return rows;
    for (const json& item : body["results"]) {
        if (!item.is_object()) continue;
        OnlineResult row;
        row.player = item.value("player", int64_t{0});
        row.name = item.value("name", std::string());
        row.match = item.value("match", int64_t{0});
        row.score = item.value("score", 0);
        row.pending = item.value("pending", false);
        rows.push_back(std::move(row));
    }
    return rows;
}

// Reads a seed written as 1 to 16 hex digits, the width of 64 bits. The whole text must be
// consumed: "ff" gives 255, while "0xff" stops at the x and gives nothing, as does a 17-digit text
// with leading zeros.
std::optional<uint64_t> ParseSeedText(const std::string& text) {
    uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (text.empty() || text.size() > 16 || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// An answer that will not change however often the same request is sent.
bool IsFinalRefusal(long status) { return status == 400 || status == 403 || status == 404 || status == 409 || status == 413 || status == 422; }

}  // namespace

// Copies the local definition and wraps its replay callback, so this class queues the replay
// before the caller's own callback sees it. It runs before the members of self exist, so it may
// store the pointer but must not use it.
LocalPlatformDef NetworkPlatform::WithReplayHook(NetworkPlatformDef& def, NetworkPlatform* self) {
    LocalPlatformDef local = def.local;
    local.onReplay = [self, user = def.local.onReplay](const MatchReplay& replay) {
        self->OnReplayFinished(replay);
        if (user) user(replay);
    };
    return local;
}

// The base class is built first and reads the definition before it is moved into def. outbox and
// http read def, so def has to be declared ahead of both in the class.
NetworkPlatform::NetworkPlatform(eng::Engine& engine, NetworkPlatformDef definition)
    : LocalPlatform(engine, WithReplayHook(definition, this)),
      def(std::move(definition)),
      outbox(OutboxFile(def.local)),
      http(def.server, def.requestTimeoutSeconds) {
    identity = outbox.Identity(def.server);
    if (identity) http.SetToken(identity->token);
    // Entries left unsent by an earlier run are queued again; only match numbers are held here,
    // and SendNext reads the rest from the records.
    for (const OutboxEntry& entry : outbox.Waiting(def.server)) waiting.push_back(entry.match);
    const std::vector<OutboxEntry> recent = outbox.All(def.server, 200);
    // The list runs from the newest match to the oldest, so pushing to the front leaves the oldest
    // unverified match first in line for a verdict.
    for (const OutboxEntry& entry : recent)
        if (entry.state == "sent" && entry.serverState == "pending") unverified.push_front(entry.match);
    // The lobby shows the pool of the player's latest online match.
    if (!recent.empty()) lastPool = recent.front().pool;
    if (!waiting.empty())
        eng::Log::Info("{0} online submissions wait to be sent to {1}", waiting.size(), def.server);
}

NetworkPlatform::~NetworkPlatform() {
    if (!waiting.empty())
        eng::Log::Info("{0} online submissions stay in the records until the server has them", waiting.size());
}

NetworkPlatform& NetworkPlatform::Install(eng::Engine& engine, NetworkPlatformDef def) {
    auto platform = std::make_unique<NetworkPlatform>(engine, std::move(def));
    // The reference is taken before the move empties the pointer; the object itself stays where it
    // is. It is registered under the base type, so code asking for LocalPlatform gets this one.
    NetworkPlatform& ref = *platform;
    engine.SetService<LocalPlatform>(std::move(platform));
    return ref;
}

// Null when no platform is installed or when the installed one is not a NetworkPlatform.
NetworkPlatform* NetworkPlatform::Find(eng::Engine& engine) {
    return dynamic_cast<NetworkPlatform*>(engine.FindService<LocalPlatform>());
}

// Seconds from an arbitrary origin, so a value is only good for comparing with other Now() values.
// A clock given in the definition replaces the steady clock.
double NetworkPlatform::Now() const {
    if (def.clock) return def.clock();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Doubles the wait with each failure in a row, up to the maximum. With a first delay of 2 and a
// maximum of 60, failures 1 to 6 wait 2, 4, 8, 16, 32 and 60 seconds. Callers count the failure
// before calling, so the first one gives the first delay; the exponent is capped at 30 to keep the
// power finite.
double NetworkPlatform::Backoff(int failures) const {
    const double delay = def.firstRetrySeconds * std::pow(2.0, std::min(failures - 1, 30));
    return std::min(delay, def.maxRetrySeconds);
}

// An empty line keeps the previous status text. The revision moves on every call, even when
// nothing else differs.
void NetworkPlatform::Changed(const std::string& line, bool reachable) {
    online = reachable;
    if (!line.empty()) status = line;
    ++revision;
}

// ---- the frame -----------------------------------------------------------------

void NetworkPlatform::BeginFrame(eng::Engine& engine) {
    LocalPlatform::BeginFrame(engine);
    http.Deliver();
    const double now = Now();
    // Without an identity the frame ends here, so queued submissions, verdicts and results all
    // wait for registration.
    if (!identity) {
        if (!registering && now >= nextRegisterAt) Register();
        return;
    }
    // Submissions and verdicts have separate flags: at most one of each is in flight, but the two
    // may overlap.
    if (!sending && !waiting.empty() && now >= nextSendAt) SendNext();
    if (!asking && !unverified.empty() && now >= nextAskAt) AskVerdict();
    // The results are shown in the lobby only: fetched while it is open.
    const eng::Scene* scene = engine.activeScene();
    const bool inLobby = scene && scene->name() == game::SceneNames::Lobby;
    if (inLobby && resultsInFlight == 0 && now >= nextResultsAt) RefreshResults();
}

// ---- registration --------------------------------------------------------------

void NetworkPlatform::Register() {
    registering = true;
    const std::string name = GetPlayer().name;
    // The callback holds a raw this, and the answer may come after the platform is destroyed. The
    // weak token tells it so, and must be checked before any member is touched; the other requests
    // do the same.
    std::weak_ptr<int> token = alive;
    http.Send({"POST", "/v1/players", json{{"name", name}}.dump(), false}, [this, token](const HttpAnswer& answer) {
        if (token.expired()) return;
        registering = false;
        const json body = Body(answer);
        if (answer.status != 201 || !body.contains("token") || !body["token"].is_string()) {
            ++registerFailures;
            nextRegisterAt = Now() + Backoff(registerFailures);
            Changed("Offline: the server cannot register the player, " + Trouble(answer), false);
            return;
        }
        OnlineIdentity fresh;
        fresh.player = body.value("player", int64_t{0});
        fresh.name = body.value("name", std::string());
        fresh.token = body["token"].get<std::string>();
        // A failed save is logged and no more: the new identity still serves for the rest of this
        // run.
        if (!outbox.SaveIdentity(def.server, fresh))
            eng::Log::Error("The online player cannot be kept in the records: {0}", outbox.LastError());
        http.SetToken(fresh.token);
        identity = fresh;
        registerFailures = 0;
        eng::Log::Info("Registered on {0} as player {1}", def.server, fresh.player);
        Changed("Online as " + fresh.name, true);
    });
}

// ---- dealing -------------------------------------------------------------------

bool NetworkPlatform::RequestMatch() {
    // True from this function means only that the request went out; the match starts later, in the
    // callback. A missing identity or a request already in flight gives false.
    if (!identity) {
        Changed("The player is not registered on the server yet", online);
        return false;
    }
    if (dealing) return false;
    dealing = true;
    Changed("Asking the server for a match…", online);
    std::weak_ptr<int> token = alive;
    http.Send({"POST", "/v1/matches", "{}", true}, [this, token](const HttpAnswer& answer) {
        if (token.expired()) return;
        dealing = false;
        const json body = Body(answer);
        std::optional<uint64_t> seed;
        if (body.contains("seed") && body["seed"].is_string()) seed = ParseSeedText(body["seed"].get<std::string>());
        if (answer.status != 201 || !seed) {
            // Any HTTP status, even an error, shows that the server was reached; only status 0
            // counts as offline here.
            Changed("Offline: the server cannot deal a match, " + Trouble(answer), answer.status != 0);
            return;
        }
        OnlineMatch match;
        match.match = body.value("match", int64_t{0});
        match.pool = body.value("pool", int64_t{0});
        match.seed = *seed;
        // Set before StartMatch, because SubmitScore and OnReplayFinished compare seeds with the
        // dealt match to tell it from a purely local one.
        dealt = match;
        lastPool = match.pool;
        eng::Log::Info("The server dealt match {0} of pool {1}, seed {2}", match.match, match.pool,
                       MatchSeed::Format(match.seed));
        Changed("Online: match " + std::to_string(match.match) + " of pool " + std::to_string(match.pool), true);
        StartMatch(match.seed);
    });
    return true;
}

// ---- submissions ---------------------------------------------------------------

void NetworkPlatform::SubmitScore(const std::string& scoreText, SuccessCallback onSuccess, FailureCallback onFailure) {
    // The first score of the dealt match is its claim; the game's retries
    // after a failure carry the same one.
    if (dealt && !dealt->claim && InMatch() && CurrentMatch()->seed == dealt->seed) dealt->claim = scoreText;
    // The claim is noted before the base class runs, so a replay finished during this call already
    // finds it.
    LocalPlatform::SubmitScore(scoreText, std::move(onSuccess), std::move(onFailure));
}

// Queues the dealt match once: it needs a claim, a replay with the dealt seed and no earlier
// queuing. Replays of other matches stay local.
void NetworkPlatform::OnReplayFinished(const MatchReplay& replay) {
    if (!dealt || dealt->queued || !dealt->claim || replay.seed != dealt->seed) return;
    OutboxEntry entry;
    entry.match = dealt->match;
    entry.pool = dealt->pool;
    entry.seed = MatchSeed::Format(dealt->seed);
    entry.score = *dealt->claim;
    // The text the local records keep too, written once for both.
    entry.replay = LastReplayText();
    dealt->queued = true;
    if (!outbox.Add(def.server, entry))
        eng::Log::Error("The online submission of match {0} cannot be kept in the records: {1}", entry.match,
                        outbox.LastError());
    waiting.push_back(entry.match);
    ++revision;
}

// Needs a non-empty waiting queue. The match stays at the front while its request is in flight and
// new ones join at the back, so the callback's pop_front removes this same match.
void NetworkPlatform::SendNext() {
    const int64_t match = waiting.front();
    std::optional<OutboxEntry> entry = outbox.Find(def.server, match);
    if (!entry) {
        // Not in the records (they could not be written): nothing to send.
        waiting.pop_front();
        return;
    }
    sending = true;
    const std::string body = json{{"score", entry->score}, {"replay", entry->replay}}.dump();
    std::weak_ptr<int> token = alive;
    http.Send({"POST", "/v1/matches/" + std::to_string(match) + "/submission", body, true},
              [this, token, match](const HttpAnswer& answer) {
                  if (token.expired()) return;
                  sending = false;
                  const json reply = Body(answer);
                  if (answer.status == 200 || answer.status == 202) {
                      // An accepted answer without a state counts as pending, so AskVerdict will
                      // follow it up. Any other state is recorded at once and the match is not
                      // polled.
                      const std::string state = reply.value("state", std::string("pending"));
                      outbox.MarkSent(def.server, match, state);
                      if (state == "pending") unverified.push_back(match);
                      waiting.pop_front();
                      sendFailures = 0;
                      eng::Log::Info("The server has the submission of match {0} ({1})", match, state);
                      Changed("Online: match " + std::to_string(match) + " sent", true);
                      return;
                  }
                  // The server did answer, so the entry leaves the queue with its reason and the
                  // platform counts as online.
                  if (IsFinalRefusal(answer.status)) {
                      const std::string why = Trouble(answer);
                      outbox.MarkRefused(def.server, match, why);
                      waiting.pop_front();
                      sendFailures = 0;
                      eng::Log::Warning("The server refused the submission of match {0}: {1}", match, why);
                      Changed("The server refused match " + std::to_string(match) + ": " + why, true);
                      return;
                  }
                  // Other outcomes, such as no answer or a 500, are retried. The match keeps its
                  // place at the front, so later ones wait behind it until the backoff has passed.
                  ++sendFailures;
                  const std::string why = Trouble(answer);
                  outbox.NoteFailure(def.server, match, why);
                  nextSendAt = Now() + Backoff(sendFailures);
                  Changed("Offline: match " + std::to_string(match) + " waits to be sent, " + why, false);
              });
}

void NetworkPlatform::AskVerdict() {
    const int64_t match = unverified.front();
    asking = true;
    std::weak_ptr<int> token = alive;
    http.Send({"GET", "/v1/matches/" + std::to_string(match), "", true}, [this, token, match](const HttpAnswer& answer) {
        if (token.expired()) return;
        asking = false;
        // Set whatever the answer says, so a failed question is spaced like a successful one.
        nextAskAt = Now() + def.statusPollSeconds;
        const json reply = Body(answer);
        const std::string state = reply.value("state", std::string());
        if (answer.status != 200 || state == "pending" || state.empty()) {
            // Still pending: look again later, after the others.
            if (answer.status == 200) {
                // Moving the match to the back gives the others their turn: 7, 8, 9 becomes 8, 9,
                // 7. A failed request leaves the order alone.
                unverified.pop_front();
                unverified.push_back(match);
            }
            return;
        }
        std::optional<int> score;
        // A score that is missing or not a JSON integer stays unset instead of becoming 0.
        if (reply.contains("score") && reply["score"].is_number_integer()) score = reply["score"].get<int>();
        outbox.SetServerState(def.server, match, state, score, reply.value("reason", std::string()));
        unverified.pop_front();
        ++revision;
        // Makes the results due at once, so the lobby picks up the verdict without waiting out the
        // poll interval.
        nextResultsAt = 0.0;
        eng::Log::Info("The server's verdict on match {0}: {1}", match, state);
    });
}

// ---- results -------------------------------------------------------------------

void NetworkPlatform::RefreshResults() {
    if (!identity || resultsInFlight > 0) return;
    // Counted from the sending, so a failed fetch also waits a full interval before the next.
    nextResultsAt = Now() + def.resultsPollSeconds;
    std::weak_ptr<int> token = alive;
    // Pool 0 stands for no known pool; then only the leaderboard is fetched. The in-flight count
    // is 2 with a pool and 1 without, and the next refresh waits until it is back to 0.
    if (lastPool > 0) {
        ++resultsInFlight;
        http.Send({"GET", "/v1/pools/" + std::to_string(lastPool), "", true}, [this, token](const HttpAnswer& answer) {
            if (token.expired()) return;
            --resultsInFlight;
            // A failed pool request keeps the previous rows and stays silent; reporting the
            // connection is left to the leaderboard request.
            if (answer.status != 200) return;
            poolResults = ReadResults(Body(answer));
            ++revision;
        });
    }
    ++resultsInFlight;
    http.Send({"GET", "/v1/leaderboard?limit=10", "", true}, [this, token](const HttpAnswer& answer) {
        if (token.expired()) return;
        --resultsInFlight;
        if (answer.status != 200) {
            Changed("Offline: " + Trouble(answer), false);
            return;
        }
        leaderboard = ReadResults(Body(answer));
        // The status line is rewritten only on coming back online, so a line such as "match 12
        // sent" survives routine refreshes.
        if (!online) Changed("Online as " + (identity ? identity->name : std::string()), true);
        ++revision;
    });
}

}  // namespace pegfall
