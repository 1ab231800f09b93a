/*
 * Plays a recorded match again and lists what came out differently. Resimulate sets up a
 * MatchSession from the recorded seeds, screen and clocks, feeds it the recorded frames and
 * returns the replay that session made. VerifyReplay compares the two replays field by field and
 * adds a sentence to differences for each mismatch; the check passes only when that list stays
 * empty.
 */
#include "game/replay/VerifyReplay.h"

#include <memory>

#include "engine/core/Format.h"
#include "engine/core/StateHash.h"
#include "engine/input/ScriptInputSource.h"
#include "engine/platform/Interrupt.h"
#include "game/replay/MatchSession.h"
#include "game/tournament/MatchSeed.h"

namespace pegfall {

Resimulation Resimulate(const MatchReplay& recorded) {
    MatchSessionDef def;
    def.seed = recorded.seed;
    def.screen = recorded.screen;
    def.cosmeticSeed = recorded.cosmeticSeed;
    def.clock = recorded.clock;
    MatchSession session(def);
    eng::InputScript script;
    script.frames = recorded.frames;
    auto owned = std::make_unique<eng::ScriptInputSource>(std::move(script));
    // The session takes ownership of the source below, so this reference is what lets the loop go
    // on asking it for frame times.
    eng::ScriptInputSource& source = *owned;
    session.Start(std::move(owned));
    float lastFrame = 0.0f;
    // Ends at whichever comes first: the match's end, the script's last frame or a stop signal.
    // Without an ended match the result carries no replay.
    while (!session.Ended() && !source.finished() && !eng::Interrupt::Requested()) {
        lastFrame = source.nextFrameTime();
        session.Frame(lastFrame);
    }
    // One more frame carries out the submission, so the platform closes
    // with nothing left undone.
    if (session.Ended()) session.Frame(lastFrame);
    Resimulation result;
    result.replay = session.replay();
    // The platform's record names the board even when the match never ended; a finished replay's
    // own board replaces it below.
    if (const MatchRecord* match = session.platform().CurrentMatch(); match && !match->board.empty())
        result.board = match->board;
    if (result.replay) result.board = result.replay->board;
    return result;
}

VerifyResult VerifyReplay(const MatchReplay& recorded, bool inputsEdited) {
    VerifyResult result;
    // Goes to notes, so a replay from another build can still pass if it plays out the same.
    if (recorded.build != BuildIdentity())
        result.notes.push_back(eng::Format("the replay was recorded by build {0}; this is build {1}", recorded.build,
                                           BuildIdentity()));
    auto& diff = result.differences;
    if (inputsEdited)
        diff.push_back("the frames (frame times or input events) were edited after the recording: they do not match "
                       "the replay's inputs hash");

    const Resimulation resimulation = Resimulate(recorded);
    const std::optional<MatchReplay>& again = resimulation.replay;
    result.ended = again.has_value();
    // Compared before the check for an ended match, so a wrong board is reported even when there
    // is no second replay.
    if (BoardWord(resimulation.board) != BoardWord(recorded.board))
        diff.push_back(eng::Format("the board differs: the replay says {0}, seed {1} draws {2}", recorded.board,
                                   MatchSeed::Format(recorded.seed), resimulation.board));
    // With no second replay there is nothing further to compare, and resimulated keeps its default
    // value.
    if (!again) {
        diff.push_back(eng::Format("the match did not end within the replay's {0} frames", recorded.frames.size()));
        result.ok = false;
        return result;
    }
    result.resimulated = *again;
    const MatchReplay& r = *again;
    if (r.frames.size() != recorded.frames.size())
        diff.push_back(eng::Format("the match ended after {0} frames, the replay says {1}", r.frames.size(),
                                   recorded.frames.size()));
    if (r.end != recorded.end)
        diff.push_back(eng::Format("the match ended by {0}, the replay says {1}", r.end, recorded.end));
    if (r.finalScore != recorded.finalScore)
        diff.push_back(eng::Format("the final score differs: the replay says {0}, the re-simulation scored {1}",
                                   recorded.finalScore, r.finalScore));
    if (r.hash != recorded.hash)
        diff.push_back(eng::Format("the end-state hash differs: the replay says {0}, the re-simulation ends in {1}",
                                   eng::StateHash::ToHex(recorded.hash), eng::StateHash::ToHex(r.hash)));
    // Edited inputs put an entry in the list too, so they fail the check even if the re-simulation
    // matches in everything else.
    result.ok = diff.empty();
    return result;
}

}  // namespace pegfall
