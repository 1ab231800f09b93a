#pragma once
// The forked planner's work (ForkedAim.cpp), with what the planner program
// needs beside PlanAimedMatchInProcess: the reason a plan was lost, and the
// descriptors of this process its copies close (the bot's socket).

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

ForkedPlan PlanByForking(const BotDef& def, std::span<const int> closeInCopies = {});

}  // namespace pegfall
