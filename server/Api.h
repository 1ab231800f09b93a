#pragma once
// The tournament's HTTP JSON API. Every request but registration carries
// "Authorization: Bearer <token>"; every answer is a JSON object, and a
// refusal is {"error": "<reason>"} with a 4xx status (503 while the database
// is unreachable, so that clients try again later).
//
//   POST /v1/players                  {"name"}            -> 201 {"player", "name", "token"}
//   POST /v1/matches                                      -> 201 {"match", "pool", "seed", "poolSize"}
//   POST /v1/matches/{id}/submission  {"score", "replay"} -> 202 pending | 200 duplicate | 4xx
//   GET  /v1/matches/{id}                                 -> the submission's state (its player only)
//   GET  /v1/pools/{id}                                   -> the pool's results
//   GET  /v1/leaderboard?day=YYYY-MM-DD&limit=N           -> the day's results
//   GET  /v1/players/{id}/evidence                        -> score history and input timing (that player only)
//   GET  /v1/health                                       -> {"ok": true, "schema"}

#include <cstdint>
#include <string>

namespace httplib {
class Server;
}

namespace pegserver {

class DbPool;

struct ApiDef {
    // Players dealt one seed before a new pool opens.
    int poolSize = 4;
    // The share of a replay's game time that must have passed on the
    // server's clock since the deal before its submission is taken (1: a
    // match cannot be submitted sooner than it takes to play).
    double pace = 1.0;
    // Allowance for clock and network delay, seconds.
    double slackSeconds = 5.0;
    // A match not submitted within this many seconds of its deal is closed.
    double maxAgeSeconds = 7.0 * 24 * 3600;
};

// Registers the routes on `server`.
void InstallApi(httplib::Server& server, DbPool& db, const ApiDef& def);

}  // namespace pegserver
