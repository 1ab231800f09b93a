// What a copy of a planning process costs: a headless match is played to
// its first decision (the cannon ready), then the process forks copies of
// itself; each plays one candidate shot to the next decision and ends. It
// prints, one `name value` line each: a bare fork (the copy ends at once)
// until reaped, a fork whose copy plays the shot until reaped, the copies'
// minor page faults, this process's memory mappings, private memory and page
// tables; with FORK_PROBE_MAPS set, the mappings themselves and what the
// first copy that plays wrote in each (its private dirty memory), in lines
// "# ...". With FORK_PROBE_WRITERS set, that copy also names the code that
// first wrote each page it wrote (see PageWriters below), in lines
// "@ mapping page-address frame frame ...", each frame "file+offset" for
// addr2line.
//
// bench/CMakeLists.txt builds it twice, with the whole game
// (fork-probe-full: SDL, libcurl and the rest, as pegfall links them) and
// with the play code alone (fork-probe-lean, as pegfall-planner links it,
// its code in 2 MB pages as the planner puts it);
// bench_planner_fork runs both and reports their ratios.

#include <execinfo.h>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/core/Log.h"
#include "engine/haptics/Haptics.h"
#include "engine/platform/LargeCodePages.h"
#include "game/replay/MatchSession.h"
#include "game/replay/ShotBot.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kCopies = 40;
constexpr float kFrameTime = 1.0f / 60.0f;

int Mappings() {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    int count = 0;
    while (std::getline(maps, line)) ++count;
    return count;
}

// A field of /proc/self/status in kB (RssAnon, VmPTE).
long StatusKb(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
    return -1;
}

// Private dirty memory of each mapping of this process, in kB: in a fresh
// copy, what it wrote since the fork.
void PrintWrittenPages() {
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    std::string mapping;
    while (std::getline(smaps, line)) {
        if (line.find('-') != std::string::npos && line.find(':') > line.find('-') && line.find(' ') < 40 &&
            std::isxdigit(static_cast<unsigned char>(line[0])) && line.find("kB") == std::string::npos) {
            mapping = line;
            continue;
        }
        if (line.rfind("Private_Dirty:", 0) == 0 && std::stol(line.substr(14)) > 0)
            std::printf("# written %s kB in %s\n", line.substr(14, line.size() - 17).c_str(), mapping.c_str());
    }
    std::fflush(stdout);
}

// Who writes a copy's pages: every private writable mapping but the stack
// is made read-only, and the first write to each page stops in a handler
// that notes the page and the writer's return addresses, then gives the
// page its writing back. The notes go to a mapping of their own.
namespace PageWriters {

constexpr int kDepth = 14;
constexpr size_t kMaxPages = 8192;

struct Note {
    uintptr_t page = 0;
    int depth = 0;
    void* frames[kDepth] = {};
};

// In the notes' own mapping, so the handler writes no protected page.
struct Notes {
    size_t count = 0;
    Note pages[kMaxPages];
};

Notes* notes = nullptr;
long pageSize = 4096;

void OnFault(int, siginfo_t* info, void*) {
    const uintptr_t page = reinterpret_cast<uintptr_t>(info->si_addr) & ~static_cast<uintptr_t>(pageSize - 1);
    // Writing first: the unwinder below may write to protected pages too
    // (the handler is re-entered for those).
    if (mprotect(reinterpret_cast<void*>(page), static_cast<size_t>(pageSize), PROT_READ | PROT_WRITE) != 0) _exit(3);
    if (notes->count >= kMaxPages) return;
    Note& note = notes->pages[notes->count++];
    note.page = page;
    note.depth = backtrace(note.frames, kDepth);
}

struct Mapping {
    uintptr_t start = 0;
    uintptr_t end = 0;
    uintptr_t offset = 0;
    std::string name;
};

std::vector<Mapping> ReadMaps() {
    std::vector<Mapping> maps;
    std::ifstream in("/proc/self/maps");
    std::string line;
    while (std::getline(in, line)) {
        Mapping m;
        char perms[8] = {};
        unsigned long start = 0, end = 0, offset = 0;
        int consumed = 0;
        if (std::sscanf(line.c_str(), "%lx-%lx %7s %lx %*s %*s%n", &start, &end, perms, &offset, &consumed) < 4)
            continue;
        m.start = start;
        m.end = end;
        m.offset = offset;
        m.name = line.substr(static_cast<size_t>(consumed));
        m.name.erase(0, m.name.find_first_not_of(' '));
        if (m.name.empty()) m.name = std::string("anon:") + perms;
        else if (std::string(perms) != "rw-p") m.name += std::string(":") + perms;
        maps.push_back(m);
    }
    return maps;
}

// Protects this process's private writable pages but the stack's.
void Start() {
    pageSize = sysconf(_SC_PAGESIZE);
    // The unwinder loads its library on its first use: not in the handler.
    void* warm[2] = {};
    backtrace(warm, 2);
    void* area = mmap(nullptr, sizeof(Notes), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (area == MAP_FAILED) _exit(4);
    notes = new (area) Notes();
    struct sigaction action {};
    action.sa_sigaction = OnFault;
    action.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigaction(SIGSEGV, &action, nullptr);
    const uintptr_t own = reinterpret_cast<uintptr_t>(notes);
    // The stack this runs on, whatever its mapping is called, and the
    // thread's own block (the kernel writes its restartable-sequence area
    // there as it delivers a signal: read-only, no handler could run).
    const uintptr_t stack = reinterpret_cast<uintptr_t>(&warm);
    static thread_local int threadBlock = 0;
    const uintptr_t thread = reinterpret_cast<uintptr_t>(&threadBlock);
    // The ranges are kept on the stack: the list read from the system is
    // freed before any page is protected, so its frees are not noted.
    constexpr size_t kMaxRanges = 512;
    std::pair<uintptr_t, uintptr_t> ranges[kMaxRanges] = {};
    size_t count = 0;
    for (const Mapping& m : ReadMaps()) {
        const bool writable = m.name.find(':') == std::string::npos || m.name == "anon:rw-p";
        auto holds = [&m](uintptr_t address) { return address >= m.start && address < m.end; };
        const bool mine = holds(own) || holds(stack) || holds(thread);
        if (!writable || m.name == "[stack]" || mine || count == kMaxRanges) continue;
        ranges[count++] = {m.start, m.end};
    }
    for (size_t i = 0; i < count; ++i)
        mprotect(reinterpret_cast<void*>(ranges[i].first), ranges[i].second - ranges[i].first, PROT_READ);
}

// One line a page, its writer's frames as file+offset.
void Print() {
    // The pages the play wrote; those written from here on are the printing's.
    const size_t played = notes->count;
    const std::vector<Mapping> maps = ReadMaps();
    auto where = [&](uintptr_t address) -> const Mapping* {
        for (const Mapping& m : maps)
            if (address >= m.start && address < m.end) return &m;
        return nullptr;
    };
    for (size_t i = 0; i < played; ++i) {
        const Note& note = notes->pages[i];
        const Mapping* page = where(note.page);
        std::printf("@ %s %lx", page ? page->name.c_str() : "?", static_cast<unsigned long>(note.page));
        for (int f = 0; f < note.depth; ++f) {
            const uintptr_t address = reinterpret_cast<uintptr_t>(note.frames[f]);
            const Mapping* code = where(address);
            if (code) std::printf(" %s+%lx", code->name.c_str(), static_cast<unsigned long>(address - code->start + code->offset));
            else std::printf(" ?+%lx", static_cast<unsigned long>(address));
        }
        std::printf("\n");
    }
    std::fflush(stdout);
}

}  // namespace PageWriters

long ChildFaults() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_minflt;
}

}  // namespace

int main() {
    eng::Log::SetStderrEnabled(false);
#ifdef FORK_PROBE_LARGE_CODE
    // As the planner does.
    eng::PutCodeOnLargePages();
#endif
    // The match stands at a decision when the bot asks for its first angle;
    // a copy's next question ends its try.
    // FORK_PROBE_DECISION=N holds it at the Nth decision instead (the
    // shots before it aimed alike), where the match's start is over.
    const char* decision = std::getenv("FORK_PROBE_DECISION");
    const int holdAt = decision ? std::max(1, std::atoi(decision)) : 1;
    int decisions = 0;
    bool decided = false;
    bool again = false;
    pegfall::MatchSessionDef def;
    def.seed = 1;
    def.cosmeticSeed = 1;
    pegfall::MatchSession session(def);
    session.Start(std::make_unique<pegfall::ShotBot>([&](eng::Engine&, const pegfall::CannonControllerMobile&) {
        if (decided) again = true;
        decided = ++decisions >= holdAt;
        return 10.0f;
    }));
    while (!decided && !session.Ended()) session.Frame(kFrameTime);
    // As the planner does from its first decision on (FORK_PROBE_PLAY_LOGS
    // set keeps them, to compare).
    if (!std::getenv("FORK_PROBE_PLAY_LOGS")) {
        if (auto* audio = session.engine().FindService<eng::AudioEngine>()) audio->KeepPlayLog(false);
        if (auto* haptics = session.engine().FindService<eng::HapticEngine>()) haptics->KeepPlayLog(false);
    }
#ifdef __GLIBC__
    malloc_trim(0);
#endif
    auto measure = [&](bool play) {
        const long faults = ChildFaults();
        const Clock::time_point start = Clock::now();
        for (int i = 0; i < kCopies; ++i) {
            const pid_t child = fork();
            if (child == 0) {
                const bool writers = play && i == 0 && std::getenv("FORK_PROBE_WRITERS");
                if (writers) PageWriters::Start();
                for (int frame = 0; play && !again && !session.Ended() && frame < 6000; ++frame)
                    session.Frame(kFrameTime);
                // The pages this copy wrote (copied from the parent's), by mapping.
                if (writers) PageWriters::Print();
                if (play && i == 0 && std::getenv("FORK_PROBE_MAPS")) PrintWrittenPages();
                _exit(0);
            }
            int status = 0;
            if (child > 0) waitpid(child, &status, 0);
        }
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count() / kCopies;
        return std::make_pair(ms, static_cast<double>(ChildFaults() - faults) / kCopies);
    };
    const auto bare = measure(false);
    const auto played = measure(true);
    std::printf("fork_ms %.4f\n", bare.first);
    std::printf("fork_faults %.1f\n", bare.second);
    std::printf("fork_and_try_ms %.4f\n", played.first);
    std::printf("fork_and_try_faults %.1f\n", played.second);
    std::printf("mappings %d\n", Mappings());
    std::printf("private_kb %ld\n", StatusKb("RssAnon"));
    std::printf("page_tables_kb %ld\n", StatusKb("VmPTE"));
    if (std::getenv("FORK_PROBE_MAPS")) {
        std::ifstream maps("/proc/self/maps");
        std::string line;
        while (std::getline(maps, line)) std::printf("# %s\n", line.c_str());
    }
    return 0;
}
