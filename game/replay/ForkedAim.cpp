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
// to the next decision (that frame included) or to the match's end, and
// writes its value on the decision's board, a page every copy shares: the
// last of them to write chooses there and then, the best value, and tells
// the others, so the choice waits for no process to wake but the chosen
// one (none when the last is the chosen). The chosen candidate has played
// the chosen shot already, so it carries on as the match and makes the
// next decision itself; the others end. Each shot so costs its
// candidates' plays and nothing more. Should a candidate end without
// writing its value (it could not run), the one that forked them sees it
// (every candidate holds a pipe's writing end) and chooses among the
// values written; should that one end before a choice, the others see it
// the same way and end.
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
#include <sched.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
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

// What a decision's candidates read: the index of the one that carries on,
// or this when none does.
constexpr int32_t kNoneChosen = -1;
// The board's choice before anyone has made it.
constexpr int32_t kUndecided = -2;
// The most candidates a decision takes (the planner's requests ask for 256
// at most).
constexpr int kMaxBoardCandidates = 256;

// How long the best candidate so far waits for the choice awake before it
// sleeps: it is the likeliest to be chosen, and one asleep must be woken
// (a wake-up here takes 0.1 ms to a few ms on a loaded machine).
constexpr std::chrono::microseconds kAwakeWait{1500};

// A decision's values and choice, in a shared mapping every copy of the
// root inherits: the process holding the match clears it before it forks
// the decision's candidates; each writes its value, then counts itself
// (the count's order publishes the values to the one that counts last).
// The choice carries the decision's number, so a candidate late to look
// never takes a later decision's choice for its own.
struct DecisionBoard {
    std::atomic<int32_t> reported{0};
    // The decision's number in the high half, its choice in the low half.
    std::atomic<uint64_t> choice{0};
    std::atomic<double> values[kMaxBoardCandidates] = {};
};
static_assert(std::atomic<uint64_t>::is_always_lock_free && std::atomic<double>::is_always_lock_free,
              "the board is shared between processes");

uint64_t ChoiceWord(uint32_t decision, int32_t chosen) {
    return (static_cast<uint64_t>(decision) << 32) | static_cast<uint32_t>(chosen);
}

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
        void* shared = mmap(nullptr, sizeof(DecisionBoard), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (shared == MAP_FAILED) return;
        board = new (shared) DecisionBoard();
        if (!MakePipe(handOff)) return;
        ready = MakePipe(lifeline);
    }

    ~CarriedShots() {
        for (int* fd : {&handOff[0], &handOff[1], &lifeline[0], &lifeline[1]}) Close(*fd);
        CloseDecision();
        if (board) munmap(board, sizeof(DecisionBoard));
    }
    CarriedShots(const CarriedShots&) = delete;
    CarriedShots& operator=(const CarriedShots&) = delete;

    // The bot's press goes down this frame; the decision is made once the
    // frame has run. The angle it returns is replaced then (ShotBot::Reaim).
    float Choose() {
        decisionDue = true;
        return angle;
    }

    // After each frame: once a try is over, a candidate writes its value
    // and ends or carries on (the last to write chooses); the holder of the
    // match makes the decision that follows.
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
        const int32_t chosen = Settle(value);
        if (!leading && chosen != index) End();
        if (leading) {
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
        // Candidates' ends: the pipe whose end the holder sees once every
        // candidate has written its value or ended, the one whose end they
        // see should the holder end, and the choice (a socket pair: it is
        // written without SIGPIPE).
        int written[2] = {-1, -1};
        int holder[2] = {-1, -1};
        int choice[2] = {-1, -1};
        const bool made = MakePipe(written) && MakePipe(holder) &&
                          socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, choice) == 0;
        for (int fd : {written[0], written[1], holder[0], holder[1], choice[0], choice[1]})
            if (!made && fd >= 0) close(fd);
        if (!made || count > kMaxBoardCandidates) return Fail();
        ++decision;
        board->reported.store(0, std::memory_order_relaxed);
        for (int i = 0; i < count; ++i) board->values[i].store(-1.0, std::memory_order_relaxed);
        board->choice.store(ChoiceWord(decision, kUndecided), std::memory_order_release);
        std::vector<int> notForked;
        const int held = ForkCandidates(count, notForked);
        leading = held < 0;
        writtenFd = leading ? written[0] : written[1];
        holderFd = leading ? holder[1] : holder[0];
        Close(leading ? written[1] : written[0]);
        Close(leading ? holder[0] : holder[1]);
        choiceIn = choice[0];
        choiceOut = choice[1];
        // Those not forked are worth -1, written by the holder.
        for (size_t i = 0; i < notForked.size(); ++i) Count();
        index = std::max(0, held);
        angle = kAimMin + offset + spacing * static_cast<float>(index);
        if (bot) bot->Reaim(angle);
    }

    // This candidate's try is over, worth `value`: writes it on the board
    // and returns the choice, made here when this is the last value written
    // and told the others, or waited for. A candidate that found neither a
    // next shot nor an end, or could not run, is worth -1 and never chosen;
    // one worth -1, or beaten by a value written before, that did not
    // choose ends at once (but the holder, which ends the planning when
    // nothing was chosen).
    int32_t Settle(double value) {
        board->values[index].store(value, std::memory_order_relaxed);
        const bool last = Count();
        int32_t chosen = kNoneChosen;
        if (last) chosen = Decided();
        // The holder sees the pipe's end once every other candidate has
        // written its value (the last one its choice too) or ended: an end
        // without a choice is then one without a last candidate.
        if (!leading) Close(writtenFd);
        if (!last && (leading || (value > -1.0 && !Beaten(value)))) chosen = AwaitChoice(value);
        CloseDecision();
        return chosen;
    }

    // Whether a value on the board beats `value` (a tie goes to the first
    // angle): this candidate is not chosen then.
    bool Beaten(double value) const {
        const int count = std::max(1, def.candidates);
        for (int i = 0; i < count; ++i) {
            const double other = board->values[i].load(std::memory_order_relaxed);
            if (i != index && (other > value || (other == value && i < index))) return true;
        }
        return false;
    }

    // Counts one more value written; true for the last of the decision.
    bool Count() {
        const int count = std::max(1, def.candidates);
        return board->reported.fetch_add(1, std::memory_order_acq_rel) + 1 == count;
    }

    // The best value on the board (a tie keeps the first angle tried), made
    // the choice unless one was made, and told to the others.
    int32_t Decided() {
        const int count = std::max(1, def.candidates);
        double best = -1.0;
        int32_t pick = kNoneChosen;
        for (int i = 0; i < count; ++i) {
            const double value = board->values[i].load(std::memory_order_relaxed);
            if (value > best) {
                best = value;
                pick = i;
            }
        }
        uint64_t undecided = ChoiceWord(decision, kUndecided);
        if (!board->choice.compare_exchange_strong(undecided, ChoiceWord(decision, pick), std::memory_order_acq_rel))
            return AwaitChoice(-1.0);
        // One word for every other candidate that waits; none that has
        // gone is an error here.
        const std::vector<int32_t> told(static_cast<size_t>(count), pick);
        while (send(choiceOut, told.data(), told.size() * sizeof(int32_t), MSG_NOSIGNAL) < 0 && errno == EINTR) {
        }
        return pick;
    }

    // The choice another candidate makes, for one worth `value`. The best
    // so far looks at the board awake for a while first, and ends once
    // beaten (but the holder). Asleep, the holder also watches for every
    // candidate's end (one that ended without its value is worth -1: the
    // holder then chooses) and, in the root, for a stop; the others for the
    // holder's end (then none is chosen).
    int32_t AwaitChoice(double value) {
        const auto awakeUntil = std::chrono::steady_clock::now() + kAwakeWait;
        while (value > -1.0 && std::chrono::steady_clock::now() < awakeUntil) {
            const uint64_t word = board->choice.load(std::memory_order_acquire);
            // A later decision's number: this one's choice is in the socket.
            if (word >> 32 != decision) break;
            const int32_t chosen = static_cast<int32_t>(static_cast<uint32_t>(word));
            if (chosen != kUndecided) return chosen;
            if (Beaten(value)) {
                if (!leading) return kNoneChosen;
                break;
            }
            sched_yield();
        }
        const bool watchStop = !copy;
        bool candidatesHere = false;
        for (;;) {
            if (watchStop && eng::Interrupt::Requested()) return kNoneChosen;
            pollfd ends[2] = {{choiceIn, POLLIN, 0}, {candidatesHere ? -1 : writtenFd, POLLIN, 0}};
            if (!leading) ends[1] = {holderFd, POLLIN, 0};
            const int polled = poll(ends, 2, watchStop ? eng::kStopWatchSliceMs : -1);
            if (polled < 0 && errno != EINTR) return kNoneChosen;
            if (polled <= 0) continue;
            if (ends[0].revents & POLLIN) {
                int32_t chosen = kNoneChosen;
                const bool told = eng::ReadExactly(choiceIn, &chosen, sizeof(chosen), false) == ReadEnd::Done;
                return told ? chosen : kNoneChosen;
            }
            if (ends[1].revents == 0) continue;
            // The holder has gone without a choice.
            if (!leading) return kNoneChosen;
            // Every candidate has written its value or ended: where one
            // ended without writing, nobody is last, and the holder chooses.
            candidatesHere = true;
            const int count = std::max(1, def.candidates);
            if (board->reported.load(std::memory_order_acquire) < count) return Decided();
        }
    }

    // This decision's descriptors, once its choice is known.
    void CloseDecision() {
        for (int* fd : {&writtenFd, &holderFd, &choiceIn, &choiceOut}) Close(*fd);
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
        // Only the frames not handed on yet are copied out of the recording.
        std::vector<eng::ScriptFrame> part = session.platform().Recorder().FramesSoFar(session.engine(), handedOn);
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
    // The decisions' board, shared with every copy, and the number of this
    // process's decision on it.
    DecisionBoard* board = nullptr;
    uint32_t decision = 0;
    // This process's ends of its decision's pipes: the one whose end shows
    // that every candidate has written its value or ended (the holder
    // reads it, the others write), the one whose end shows that the holder
    // ended (the holder writes it, the others read), and the choice's.
    int writtenFd = -1;
    int holderFd = -1;
    int choiceIn = -1;
    int choiceOut = -1;
    // Whether this process plays a try, and whether it forked the other
    // candidates of it (it plays candidate 0).
    bool trying = false;
    bool leading = false;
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
