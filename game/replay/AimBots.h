#pragma once
// The two bots of the simulations.
//
// random: a ShotBot firing every shot at an angle drawn evenly from the
// cannon's range, from a generator of its own seeded from the match seed
// (never the match's shared stream nor the cosmetic one).
//
// aim: chooses each shot by trying `candidates` angles spread across the
// range (with an offset drawn for each shot, so successive shots search
// between the last ones) and keeping the best. A try starts from the match
// as it stands when the cannon is ready and fires a ShotBot at the candidate
// angle, until the cannon is ready for the next shot or the match has ended.
// Its value is the score then plus 100 for each ball left (extra balls are
// worth what they pay at the end), or the final score when the match ended
// (plus a large bonus for a cleared board). A tie keeps the first angle
// tried. The best try goes on to the next choice, so each shot costs
// `candidates` tries of that one shot, and the whole match is known once a
// try ends it.
//
// The tries run in processes forked from the planning match at each
// decision (copy-on-write copies of it), all at once. The planning match
// runs in the planner program, a lean process of its own (see
// AimPlanner.h), where the chosen copy carries on as the match and makes
// the next decision's copies itself (ForkedAim.cpp); or in this process
// where there is none, whose forks cost more than a shot, so the next
// decision's copies are forked while this decision's play and play the
// chosen shot again (ForkedSpares.cpp). The older planner, kept beside
// them, plays every try again from the match's first frame instead.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/replay/MatchSession.h"
#include "game/replay/ShotBot.h"

namespace pegfall {

class AimPlanners;

enum class BotKind { Random, Aim };

// "random" or "aim"; nothing for another name.
std::optional<BotKind> ParseBotKind(const std::string& name);
const char* BotKindName(BotKind kind);

struct BotDef {
    BotKind kind = BotKind::Random;
    // The session the bot plays in; the aim bot's tries copy it.
    MatchSessionDef session;
    // The frame time of the frames it plays (its tries use it too).
    float frameTime = 1.0f / 60.0f;
    // Angles the aim bot tries per shot.
    int candidates = 6;
    // The planner processes to plan in, kept between matches (not owned);
    // nullptr starts one for this plan alone.
    AimPlanners* planners = nullptr;
};

std::unique_ptr<ShotBot> MakeRandomBot(uint64_t matchSeed);

// The aim bot's whole match: its frames from the game scene's first to the
// frame of the first submission. Nothing when no try ended the match (or
// the planner failed, with an error logged). Planned in a planner process
// (def.planners, or one started for this plan), or in this process where
// the planner program is missing.
std::optional<std::vector<eng::ScriptFrame>> PlanAimedMatch(const BotDef& def);
// The same plan made here: each shot's tries start from the match as it
// stands, in processes forked from this one when the cannon is ready (see
// ForkedSpares.cpp); beside other threads, by replaying.
std::optional<std::vector<eng::ScriptFrame>> PlanAimedMatchInProcess(const BotDef& def);
// The same plan, each try played again from the match's first frame in a
// session of its own, on this thread alone: much slower, and kept to check
// the forked planner's choices against.
std::optional<std::vector<eng::ScriptFrame>> PlanAimedMatchByReplaying(const BotDef& def);

}  // namespace pegfall
