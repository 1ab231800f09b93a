#pragma once
// The two bots of the simulations.
//
// random: a ShotBot firing every shot at an angle drawn evenly from the
// cannon's range, from a generator of its own seeded from the match seed
// (never the match's shared stream nor the cosmetic one).
//
// aim: chooses each shot by trying `candidates` angles spread across the
// range (with an offset drawn for each shot, so successive shots search
// between the last ones) and keeping the best. A try plays the match again
// in a fresh headless session from its first frame: the frames chosen so
// far, then a ShotBot firing at the candidate angle, until the cannon is
// ready for the next shot or the match has ended. Its value is the score
// then plus 100 for each ball left (extra balls are worth what they pay at
// the end), or the final score when the match ended (plus a large bonus for
// a cleared board). A tie keeps the first angle tried. The best try's frames
// are the match so far for the next choice, so each shot costs `candidates`
// tries, and the whole match is known once a try ends it.
//
// The tries run one after another, never beside the match: the game's
// class-level instances (the match object, the clock) and the platform
// binding belong to one engine at a time.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/replay/MatchSession.h"
#include "game/replay/ShotBot.h"

namespace pegfall {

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
};

std::unique_ptr<ShotBot> MakeRandomBot(uint64_t matchSeed);

// The aim bot's whole match: its frames from the game scene's first to the
// frame of the first submission. Nothing when no try ended the match.
std::optional<std::vector<eng::ScriptFrame>> PlanAimedMatch(const BotDef& def);

}  // namespace pegfall
