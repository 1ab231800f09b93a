// The aim bot's planner with a forked process per candidate shot: the
// candidates start from the match as it stands, copy-on-write copies of the
// process holding it, taken right after the frame in which the cannon was
// ready and the bot's press went down (the press is the same whatever the
// angle, and each copy then aims its own way: ShotBot::Reaim).
//
// At each decision the process holding the match forks one candidate per
// angle but the first, one after another, and plays the first itself: each
// starts playing at once (a tree of forks, where candidates fork the later
// ones, was slower here: a fresh copy forks far more slowly than the
// process that has forked the one before). A candidate plays its angle on
// to the next decision (that frame included) or to the match's end; the
// forked ones report their value through a pipe shared by the decision's
// candidates and wait for the choice. The process that forked them chooses
// once its own try is over and tells them: the chosen candidate has played
// the chosen shot already, so it carries on as the match and makes the
// next decision itself; the others end. Each shot so costs its candidates'
// plays and nothing more.
//
// The first process (the root: the caller's) plays on as long as its own
// candidate is chosen, then only waits: a copy whose shot ends the match
// hands its frames to the root through a pipe every copy holds, and a copy
// that can plan no further (no candidate found a next shot or an end) says
// so the same way.
// Should every copy end without doing either, the root reads the end of
// that pipe and says the match was lost. A copy whose root has gone (the
// root holds the only writing end of a second pipe) ends at its next
// decision. Every copy ends with _exit, so no destructor, buffer or exit
// handler of the caller runs twice.
//
// The copies make a process group of their own, and the root adopts those
// whose parent ends before them (it is a child subreaper while it plans):
// once the plan is in, or on a stop, it ends the group and reaps all of it
// before it returns. It reaps none before: the group's first process is
// its own child, so the group's number stays theirs until then.
//
// Fork time grows with the private memory of the process (its page tables
// are copied) and with the number of its mappings (every shared library's
// segments): the root hands freed heap pages back first, and the sounds,
// the largest block a match holds, are kept in shared mappings
// (engine/audio/SharedSamples.h).

#include "game/replay/ForkedAim.h"

#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/core/Log.h"
#include "engine/haptics/Haptics.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/platform/Descriptors.h"
#include "engine/platform/Interrupt.h"
#include "engine/platform/ProcessThreads.h"
#include "game/replay/AimBots.h"
#include "game/replay/AimTries.h"
#include "game/replay/PlanMessages.h"

namespace pegfall {

namespace {

using eng::ReadEnd;

// A candidate's value as it reports it: one write, well under a pipe's
// atomic size, so the candidates' reports never interleave.
struct TryReport {
    int32_t index = 0;
    int32_t unused = 0;
    double value = -1.0;
};

// What a decision's candidates read: the index of the one that carries on,
// or this when none does.
constexpr int32_t kNoneChosen = -1;

// What the copy that ends the planning hands the root.
enum class Handed : uint8_t {
    // The rest of the match's frames: it ended.
    Plan = 0,
    NoPlan = 1,
    // The frames up to a decision, after those handed on before: they are
    // the match's whatever the decision (ForkedPlan's onPart).
    Part = 2,
};

// Far above a real plan (a 400 s match at 60 Hz is 24 000 frames, a few
// events each, about 20 bytes an event).
constexpr uint32_t kMaxPlanBytes = 64 * 1024 * 1024;

void Close(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

bool MakePipe(int (&ends)[2]) { return pipe2(ends, O_CLOEXEC) == 0; }

// While it lives, this process adopts those of its descendants whose parent
// ends before them, so the planning's copies are all its to reap; the
// earlier setting comes back after (a test may have set it).
class AdoptDescendants {
public:
    AdoptDescendants() {
        int was = 0;
        if (prctl(PR_GET_CHILD_SUBREAPER, &was) == 0) earlier_ = was;
        prctl(PR_SET_CHILD_SUBREAPER, 1);
    }
    ~AdoptDescendants() {
        if (earlier_ == 0) prctl(PR_SET_CHILD_SUBREAPER, 0);
    }
    AdoptDescendants(const AdoptDescendants&) = delete;
    AdoptDescendants& operator=(const AdoptDescendants&) = delete;

private:
    int earlier_ = 0;
};

// The bot's choices, in the root and in its copies (see the top of the file).
class CarriedShots {
public:
    CarriedShots(const BotDef& def, std::span<const int> closeInCopies, PartOfPlan onPart)
        : def(def),
          onPart(std::move(onPart)),
          generator(def.session.seed ^ kAimBotStream),
          limit(static_cast<int>(kMaxTrySeconds / def.frameTime)),
          closeInCopies(closeInCopies.begin(), closeInCopies.end()) {
        if (!MakePipe(handOff)) return;
        ready = MakePipe(lifeline);
    }

    ~CarriedShots() {
        for (int* fd : {&handOff[0], &handOff[1], &lifeline[0], &lifeline[1], &reportFd, &choiceFd, &valuesIn, &choiceOut})
            Close(*fd);
    }
    CarriedShots(const CarriedShots&) = delete;
    CarriedShots& operator=(const CarriedShots&) = delete;

    // The bot's press goes down this frame; the decision is made once the
    // frame has run. The angle it returns is replaced then (ShotBot::Reaim).
    float Choose() {
        decisionDue = true;
        return angle;
    }

    // After each frame: once a try is over, a candidate reports and ends
    // or carries on, and the one that forked the others chooses; the holder
    // of the match makes the decision that follows.
    void AfterFrame(MatchSession& session) {
        ++frames;
        if (copy && eng::Interrupt::Requested()) End();
        if (!trying) {
            // The root before its first decision.
            if (!decisionDue || session.Ended()) return;
            KeepNoPlayLogs(session.engine());
            HandOnPart(session);
            return Decide();
        }
        if (!session.Ended() && !decisionDue && frames < limit) return;
        const eng::Scene* scene = session.GameScene();
        const double value = (session.Ended() || decisionDue) && scene ? ValueOfTry(*scene) : -1.0;
        if (!leading && !ChosenAfterTry(value)) End();
        if (leading) {
            const int32_t chosen = Collect(value);
            if (chosen == kNoneChosen) return Fail();
            if (chosen != index) {
                if (copy) End();
                // The root's part is done: the chosen candidate carries the
                // match, and the copies alone hold the pipe's writing end now.
                Close(handOff[1]);
                handedOver = true;
                return;
            }
        }
        // This process carries the match on. The root's own match ended: its
        // frames are the plan.
        if (session.Ended()) {
            if (copy) HandOnRest(session.replay()->frames);
            return;
        }
        HandOnPart(session);
        Decide();
    }

    // The root, once the match is the copies': the plan they hand on (the
    // parts this process handed on itself, then theirs), or none (a stop, a
    // match no try could end, a match lost).
    ForkedPlan AwaitPlan() {
        ForkedPlan plan;
        for (;;) {
            uint32_t length = 0;
            std::string message;
            ReadEnd end = eng::ReadExactly(handOff[0], &length, sizeof(length), true);
            if (end == ReadEnd::Done && length <= kMaxPlanBytes) {
                message.assign(length, '\0');
                end = eng::ReadExactly(handOff[0], message.data(), length, true);
            }
            if (end == ReadEnd::Stopped) return plan;
            if (end == ReadEnd::Closed) {
                plan.problem = "the copy carrying the match ended without handing it on";
                return plan;
            }
            Reader r(message);
            uint8_t what = 0;
            std::vector<eng::ScriptFrame> frames;
            const bool read = end == ReadEnd::Done && length <= kMaxPlanBytes && r.Get(what);
            if (read && what == static_cast<uint8_t>(Handed::NoPlan) && r.Finished()) return plan;
            const bool part = what == static_cast<uint8_t>(Handed::Part);
            if (!read || (!part && what != static_cast<uint8_t>(Handed::Plan)) || !r.GetFrames(frames, !part) ||
                !r.Finished()) {
                plan.problem = "the copy carrying the match handed on what is not a plan";
                return plan;
            }
            if (part && onPart) onPart(frames);
            collected.insert(collected.end(), std::make_move_iterator(frames.begin()),
                             std::make_move_iterator(frames.end()));
            if (part) continue;
            plan.frames = std::move(collected);
            return plan;
        }
    }

    // The root: ends every copy still under way (none is needed now) and
    // reaps them all.
    void EndCopies() {
        if (group <= 0) return;
        // The group's first process is the root's child and is reaped by
        // nobody else: until it is, the number is the group's.
        kill(-group, SIGKILL);
        int status = 0;
        for (;;) {
            if (waitpid(-group, &status, 0) > 0) continue;
            if (errno == EINTR) continue;
            break;
        }
        group = 0;
    }

    // A copy never returns from the planning loop; this ends it should it.
    void EndIfCopy() const {
        if (copy) End();
    }

    ShotBot* bot = nullptr;
    bool ready = false;
    // The root's own candidate was not chosen: the match is the copies'
    // from here.
    bool handedOver = false;
    // The planning could go no further (the root's own decision).
    bool failed = false;
    int frames = 0;

private:
    // Nothing reads the sounds' and pulses' logs of a planning match: from
    // its first decision on, no copy writes their pages.
    static void KeepNoPlayLogs(eng::Engine& engine) {
        if (auto* audio = engine.FindService<eng::AudioEngine>()) audio->KeepPlayLog(false);
        if (auto* haptics = engine.FindService<eng::HapticEngine>()) haptics->KeepPlayLog(false);
    }

    // Forks candidates 1 and up, which play at once, and plays candidate 0
    // here: this process chooses once its own try is over.
    void Decide() {
        decisionDue = false;
        frames = 0;
        trying = true;
        if (copy) {
            ReapEndedChildren();
            if (RootGone()) End();
        }
        const int count = std::max(1, def.candidates);
        const float spacing = (kAimMax - kAimMin) / static_cast<float>(count);
        if (shots++ >= kMaxAimedShots) return Fail();
        const float offset = generator.NextFloat() * spacing;
        int values[2] = {-1, -1};
        int choice[2] = {-1, -1};
        if (!MakePipe(values)) return Fail();
        // A socket pair: the chooser writes to it without SIGPIPE.
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, choice) != 0) {
            Close(values[0]);
            Close(values[1]);
            return Fail();
        }
        std::vector<int> notForked;
        const int held = ForkCandidates(count, notForked);
        if (held > 0) {
            Close(values[0]);
            Close(choice[1]);
            reportFd = values[1];
            choiceFd = choice[0];
            leading = false;
        } else {
            Close(values[1]);
            Close(choice[0]);
            valuesIn = values[0];
            choiceOut = choice[1];
            expected = count - 1 - static_cast<int>(notForked.size());
            leading = true;
        }
        index = std::max(0, held);
        angle = kAimMin + offset + spacing * static_cast<float>(index);
        if (bot) bot->Reaim(angle);
    }

    // Candidate 0's try is over, worth `own`: reads the others' reports (as
    // many as are due at most) and returns the one chosen, which the others
    // are told: the best value, a tie keeping the first angle tried. A
    // candidate that found neither a next shot nor an end, or could not
    // run, is worth -1 and never chosen.
    int32_t Collect(double own) {
        const int count = std::max(1, def.candidates);
        std::vector<double> values(static_cast<size_t>(count), -1.0);
        values[0] = own;
        for (int received = 0; received < expected; ++received) {
            // Every candidate gone, or a stop (the root watches for one):
            // the rest are worth -1.
            TryReport report{};
            if (eng::ReadExactly(valuesIn, &report, sizeof(report), !copy) != ReadEnd::Done) break;
            if (report.index > 0 && report.index < count) values[static_cast<size_t>(report.index)] = report.value;
        }
        Close(valuesIn);
        const int32_t chosen = !copy && eng::Interrupt::Requested() ? kNoneChosen : Best(values);
        // Every other candidate that reported a value reads one choice; one
        // that has gone is no error here (and no SIGPIPE, in the caller's
        // process).
        const std::vector<int32_t> told(static_cast<size_t>(count), chosen);
        while (send(choiceOut, told.data(), told.size() * sizeof(int32_t), MSG_NOSIGNAL) < 0 && errno == EINTR) {
        }
        Close(choiceOut);
        return chosen;
    }

    static int32_t Best(const std::vector<double>& values) {
        double best = -1.0;
        int32_t chosen = kNoneChosen;
        for (int i = 0; i < static_cast<int>(values.size()); ++i) {
            if (values[static_cast<size_t>(i)] > best) {
                best = values[static_cast<size_t>(i)];
                chosen = i;
            }
        }
        return chosen;
    }

    // A candidate whose try is over: reports its value, and whether it is
    // the one chosen.
    bool ChosenAfterTry(double value) {
        const TryReport report{index, 0, value};
        const bool sent = eng::WriteAll(reportFd, &report, sizeof(report));
        // Closed at once: the chooser sees the pipe's end once every
        // candidate has reported or ended.
        Close(reportFd);
        if (!sent || !(report.value > -1.0)) return false;
        int32_t chosen = kNoneChosen;
        const bool told = eng::ReadExactly(choiceFd, &chosen, sizeof(chosen), false) == ReadEnd::Done;
        Close(choiceFd);
        return told && chosen == index;
    }

    void Fail() {
        if (copy) HandOnNoPlan();
        failed = true;
    }

    // The end of the planning, handed to the root by the copy that reached
    // it: that there is no plan.
    [[noreturn]] void HandOnNoPlan() {
        Writer w;
        w.Put(static_cast<uint8_t>(Handed::NoPlan));
        Send(w);
        End();
    }

    // The match's end, from the copy carrying it: the frames after those
    // handed on before.
    [[noreturn]] void HandOnRest(const std::vector<eng::ScriptFrame>& match) {
        Writer w;
        w.Put(static_cast<uint8_t>(Handed::Plan));
        w.PutFrames(Rest(match));
        Send(w);
        End();
    }

    // The frames up to this decision (its own frame included, the press
    // being the same whatever the choice), handed on as soon as they are
    // the match's: the caller can play them while the planning goes on.
    void HandOnPart(MatchSession& session) {
        std::vector<eng::ScriptFrame> part = Rest(session.platform().Recorder().FramesSoFar(session.engine()));
        if (part.empty()) return;
        handedOn += part.size();
        if (copy) {
            Writer w;
            w.Put(static_cast<uint8_t>(Handed::Part));
            w.PutFrames(part);
            Send(w);
            return;
        }
        if (onPart) onPart(part);
        collected.insert(collected.end(), std::make_move_iterator(part.begin()), std::make_move_iterator(part.end()));
    }

    // The frames of `match` after those handed on before.
    std::vector<eng::ScriptFrame> Rest(const std::vector<eng::ScriptFrame>& match) const {
        if (handedOn >= match.size()) return {};
        return {match.begin() + static_cast<std::ptrdiff_t>(handedOn), match.end()};
    }

    void Send(const Writer& w) const {
        const std::string message = w.Framed();
        eng::WriteAll(handOff[1], message.data(), message.size());
    }

    // Forks one copy of this process per candidate [1, count), one after
    // another. Returns the candidate the copy holds there, or -1 in this
    // process; candidates that could not be forked are listed in
    // `notForked`.
    int ForkCandidates(int count, std::vector<int>& notForked) {
        for (int i = 1; i < count; ++i) {
            const pid_t child = fork();
            if (child == 0) {
                BecomeCopy();
                return i;
            }
            if (child < 0) notForked.push_back(i);
            else if (!copy) JoinGroup(child);
        }
        return -1;
    }

    // The root puts each child in the copies' group (the child does too,
    // so neither waits on the other); its first child starts the group.
    void JoinGroup(pid_t child) {
        if (group == 0) group = child;
        setpgid(child, group);
    }

    // A child of the root: the root's own ends are closed, and so are the
    // descriptors it named (a copy holding the bot's socket would hide the
    // root's end from the bot).
    void BecomeCopy() {
        if (copy) return;
        copy = true;
        setpgid(0, group);
        Close(handOff[0]);
        Close(lifeline[1]);
        for (int fd : closeInCopies) close(fd);
        // A write to a pipe whose reader has gone is an error here, not an end.
        signal(SIGPIPE, SIG_IGN);
        // A group of their own is in a terminal's background: a stray write
        // to the terminal must not stop a copy.
        signal(SIGTTOU, SIG_IGN);
    }

    // A copy's children are all copies, reaped as they end.
    static void ReapEndedChildren() {
        int status = 0;
        while (waitpid(-1, &status, WNOHANG) > 0) {
        }
    }

    bool RootGone() const {
        pollfd end{lifeline[0], POLLIN, 0};
        return poll(&end, 1, 0) > 0 && (end.revents & (POLLHUP | POLLERR)) != 0;
    }

    [[noreturn]] static void End() { _exit(0); }

    const BotDef def;
    const PartOfPlan onPart;
    eng::Pcg32 generator;
    const int limit;
    const std::vector<int> closeInCopies;
    int shots = 0;
    bool copy = false;
    bool decisionDue = false;
    int index = 0;
    float angle = 0.0f;
    // Copies write the plan (or that there is none) here; the root reads it.
    int handOff[2] = {-1, -1};
    // The root holds the writing end alone; copies see its end when the root ends.
    int lifeline[2] = {-1, -1};
    // The copies' process group (the root's first child's id), 0 before.
    pid_t group = 0;
    // A candidate's end of its decision's pipes: its report, then the choice.
    int reportFd = -1;
    int choiceFd = -1;
    // Whether this process plays a try, and whether it forked the other
    // candidates of it (it plays candidate 0 and chooses).
    bool trying = false;
    bool leading = false;
    // The one that forked them: the pipe their reports come in on, how many
    // are due, and the pipe their choice goes out on.
    int valuesIn = -1;
    int expected = 0;
    int choiceOut = -1;
    // Frames of the match handed on so far (by this process or the ones
    // that carried the match before it), and in the root, the frames of the
    // parts it has handed on or been handed.
    size_t handedOn = 0;
    std::vector<eng::ScriptFrame> collected;
};

}  // namespace

ForkedPlan PlanByForking(const BotDef& def, std::span<const int> closeInCopies, const PartOfPlan& onPart) {
    ForkedPlan plan;
    // A child forked while other threads run inherits whatever lock they
    // held at that moment (inside ICU, for one), and could wait on it for
    // ever. Beside other threads the tries are played again from the
    // match's first frame instead: the same shots, found more slowly.
    if (eng::ThreadsOfThisProcess() != 1) {
        plan.frames = PlanAimedMatchByReplaying(def);
        return plan;
    }
    // The planning match's lines are not the match's.
    eng::ScopedLogMute mute;
    // Every fork copies the page tables of this process's private memory:
    // the heap pages that earlier work freed go back to the system first
    // (where the C library can: the browser's has no such call, nor forks).
#ifdef __GLIBC__
    malloc_trim(0);
#endif
    const AdoptDescendants adopt;
    auto shots = std::make_shared<CarriedShots>(def, closeInCopies, onPart);
    if (!shots->ready) {
        plan.problem = std::string("no pipe for its copies: ") + std::strerror(errno);
        return plan;
    }
    MatchSession session(def.session);
    auto bot = std::make_unique<ShotBot>(
        [shots](eng::Engine&, const CannonControllerMobile&) { return shots->Choose(); });
    shots->bot = bot.get();
    session.Start(std::move(bot));
    // A try gives up after kMaxTrySeconds without a next shot or an end.
    const int limit = static_cast<int>(kMaxTrySeconds / def.frameTime);
    // A stop signal ends the planning: no plan, and the caller says so.
    while (!session.Ended() && !shots->failed && !shots->handedOver && shots->frames < limit &&
           !eng::Interrupt::Requested()) {
        session.Frame(def.frameTime);
        shots->AfterFrame(session);
    }
    shots->EndIfCopy();
    if (shots->handedOver) {
        plan = shots->AwaitPlan();
    } else if (session.Ended() && !shots->failed) {
        // The root carried the match to its end.
        plan.frames = session.replay()->frames;
    }
    shots->EndCopies();
    if (eng::Interrupt::Requested()) plan = {};
    return plan;
}

std::optional<std::vector<eng::ScriptFrame>> PlanAimedMatchInProcess(const BotDef& def) { return PlanWithSpares(def); }

}  // namespace pegfall
