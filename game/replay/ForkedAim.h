#pragma once
// The forked planners' work: the planner program's (ForkedAim.cpp), with
// what it needs beside PlanAimedMatchInProcess (the reason a plan was lost,
// and the descriptors of this process its copies close: the bot's socket),
// and the game process's own (ForkedSpares.cpp).

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/input/InputScript.h"

namespace pegfall {

struct BotDef;

struct ForkedPlan {
    // The whole match; nothing when no try ended it, on a stop, or when
    // the copies lost it.
    std::optional<std::vector<eng::ScriptFrame>> frames;
    // How the copies lost the match (one of them ended without handing it
    // on); empty otherwise.
    std::string problem;
};

// Frames of the match being planned, in order, as soon as they are the
// match's (each decision's shot once it is chosen); the last part of the
// plan is not among them.
using PartOfPlan = std::function<void(const std::vector<eng::ScriptFrame>& frames)>;

// The planner program's planning: the chosen candidate carries on as the
// match (ForkedAim.cpp), which pays where forks are cheaper than a shot.
// ForkedPlan::frames is the whole match, the parts given to `onPart`
// included.
ForkedPlan PlanByForking(const BotDef& def, std::span<const int> closeInCopies = {}, const PartOfPlan& onPart = {});

// The planning in the game's own process, where a fork costs more than a
// shot: the next decision's candidates are forked as spares while this
// decision's play (ForkedSpares.cpp). Nothing when no try ended the match,
// on a stop, or where no copy could be made.
std::optional<std::vector<eng::ScriptFrame>> PlanWithSpares(const BotDef& def);

}  // namespace pegfall
