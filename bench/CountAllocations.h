#pragma once
// Counts heap allocations for the benchmarks that report "allocations per
// frame": replaces the global operator new and delete of the program that
// includes it. Include it from exactly one file of a benchmark program (each
// bench/*.cpp is a program of its own).
//
//     const long long before = bench::AllocationCount();
//     RunSteadyFrames();
//     const long long made = bench::AllocationCount() - before;
//
// Finding where they come from: with BENCH_ALLOCATION_STACKS=N in the
// environment, the first N allocations of each tag made while a benchmark
// traces (AllocationStacks::Trace) keep their call stack, and Print writes
// them to standard error, identical stacks counted together, named by
// addr2line down to the benchmark's own function (a build with -g names
// files and lines too):
//
//     bench::AllocationStacks::Trace("flight");
//     RunOneFrame();
//     bench::AllocationStacks::Stop();
//     if (!steady) bench::AllocationStacks::Rewind(mark);  // keep only some
//     ...
//     bench::AllocationStacks::Print();

#include <dlfcn.h>
#include <execinfo.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <string>
#include <vector>

namespace bench {
inline std::atomic<long long> g_allocations{0};
inline long long AllocationCount() { return g_allocations.load(std::memory_order_relaxed); }

class AllocationStacks {
public:
    static constexpr int kMaxStacks = 12288;
    static constexpr int kDepth = 32;
    static constexpr int kMaxTags = 8;

    // Whether the environment asked for stacks (read once).
    static bool Wanted() { return Limit() > 0; }
    // Starts keeping the stacks of this thread's allocations, labelled `tag`
    // (a string that outlives the run, e.g. a literal).
    static void Trace(const char* tag) {
        if (!Wanted()) return;
        State& s = Get();
        s.tag = tag;
        s.thread = Self();
        s.tracing.store(true, std::memory_order_relaxed);
    }
    static void Stop() { Get().tracing.store(false, std::memory_order_relaxed); }
    // How many stacks are kept; Rewind(mark) drops those kept after it.
    static int Mark() { return Get().count; }
    static void Rewind(int mark) {
        State& s = Get();
        for (; s.count > mark; --s.count)
            for (int t = 0; t < kMaxTags; ++t)
                if (s.tags[t] == s.stacks[s.count - 1].tag) --s.kept[t];
    }

    // Called by operator new.
    static void Record(std::size_t size) {
        State& s = Get();
        if (!s.tracing.load(std::memory_order_relaxed) || s.thread != Self() || s.inside) return;
        int* kept = Kept(s);
        if (!kept || *kept >= Limit() || s.count >= kMaxStacks) {
            ++s.missed;
            return;
        }
        ++*kept;
        // backtrace may allocate the first time it runs; that must not recurse.
        s.inside = true;
        Stack& stack = s.stacks[s.count++];
        stack.depth = backtrace(stack.frames, kDepth);
        stack.size = size;
        stack.tag = s.tag;
        s.inside = false;
    }

    // Writes the kept stacks to standard error, the same stack once with
    // its count, the most frequent first.
    static void Print() {
        State& s = Get();
        Stop();
        if (!Wanted()) return;
        std::fprintf(stderr, "-- allocation stacks: %d kept, %lld more not kept --\n", s.count, s.missed);
        // Identical stacks (and tags) are told once.
        std::map<std::vector<void*>, std::pair<int, int>> same;  // frames -> (count, first index)
        for (int i = 0; i < s.count; ++i) {
            std::vector<void*> key(s.stacks[i].frames, s.stacks[i].frames + s.stacks[i].depth);
            key.push_back(const_cast<char*>(s.stacks[i].tag));
            auto [it, added] = same.try_emplace(std::move(key), 0, i);
            ++it->second.first;
        }
        std::vector<std::pair<int, int>> order;
        for (const auto& [key, seen] : same) order.push_back(seen);
        std::sort(order.begin(), order.end(), [](auto a, auto b) { return a.first > b.first; });
        for (const auto& [count, index] : order) {
            const Stack& stack = s.stacks[index];
            std::fprintf(stderr, "\n%d x %zu bytes in %s:\n", count, stack.size, stack.tag ? stack.tag : "?");
            // Frame 0 is Record, frame 1 operator new.
            for (int f = 2; f < stack.depth; ++f) {
                const std::string name = Name(stack.frames[f]);
                std::fprintf(stderr, "  %s\n", name.c_str());
                if (name.find("BM_") != std::string::npos) break;
            }
        }
    }

private:
    struct Stack {
        void* frames[kDepth] = {};
        int depth = 0;
        std::size_t size = 0;
        const char* tag = nullptr;
    };
    struct State {
        Stack stacks[kMaxStacks];
        int count = 0;
        long long missed = 0;
        const char* tag = nullptr;
        // Stacks kept of each tag seen.
        const char* tags[kMaxTags] = {};
        int kept[kMaxTags] = {};
        std::uintptr_t thread = 0;
        std::atomic<bool> tracing{false};
        bool inside = false;
    };
    // The count of stacks kept for the current tag, nullptr past kMaxTags tags.
    static int* Kept(State& s) {
        for (int t = 0; t < kMaxTags; ++t) {
            if (!s.tags[t]) s.tags[t] = s.tag;
            if (s.tags[t] == s.tag) return &s.kept[t];
        }
        return nullptr;
    }
    static State& Get() {
        static State state;
        return state;
    }
    static std::uintptr_t Self() {
        static thread_local char marker = 0;
        return reinterpret_cast<std::uintptr_t>(&marker);
    }
    static int Limit() {
        static const int limit = [] {
            const char* text = std::getenv("BENCH_ALLOCATION_STACKS");
            return text ? std::atoi(text) : 0;
        }();
        return limit;
    }
    // "function at file:line" of a return address, through addr2line on the
    // module that holds it (a return address points past its call: one
    // byte back is inside it).
    static std::string Name(void* address) {
        static std::map<void*, std::string> known;
        auto [it, added] = known.try_emplace(address);
        if (added) it->second = Lookup(address);
        return it->second;
    }
    static std::string Lookup(void* address) {
        Dl_info info{};
        if (!dladdr(address, &info) || !info.dli_fname) return "?";
        const auto offset = reinterpret_cast<std::uintptr_t>(address) - reinterpret_cast<std::uintptr_t>(info.dli_fbase) - 1;
        const std::string module = info.dli_fname[0] ? info.dli_fname : "/proc/self/exe";
        char command[1024];
        std::snprintf(command, sizeof command, "addr2line -C -f -i -p -e '%s' 0x%zx 2>/dev/null", module.c_str(),
                      static_cast<std::size_t>(offset));
        std::string out;
        if (FILE* pipe = popen(command, "r")) {
            char line[1024];
            while (std::fgets(line, sizeof line, pipe)) out += line;
            pclose(pipe);
        }
        while (!out.empty() && out.back() == '\n') out.pop_back();
        for (size_t at = out.find('\n'); at != std::string::npos; at = out.find('\n', at + 1)) out.replace(at, 1, "\n    ");
        if (out.empty() || out.rfind("??", 0) == 0) {
            char fallback[512];
            std::snprintf(fallback, sizeof fallback, "%s+0x%zx", module.c_str(), static_cast<std::size_t>(offset));
            return fallback;
        }
        return out;
    }
};
}  // namespace bench

// The replacements pair malloc with free on purpose; GCC cannot see that
// every operator new here is the one below.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    bench::g_allocations.fetch_add(1, std::memory_order_relaxed);
    bench::AllocationStacks::Record(size);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop
