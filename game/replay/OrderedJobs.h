#pragma once
// Runs many independent jobs (whole matches, verifications) on several
// threads and hands their results back in the order of the jobs, on the
// calling thread, each as soon as it and every job before it are done. The
// output of a run is therefore the same, line for line, whatever the number
// of threads.
//
//   RunInOrder<std::string>(matches, jobs,
//       [&](size_t i) { return Simulate(defs[i]).ToJson(); },
//       [&](size_t i, std::string& line) { std::printf("%s\n", line.c_str()); });
//
// Every job runs on a thread of its own choosing with nothing shared but
// what it is given: each builds its own engine. With one job (or a single
// thread asked for, or a build without threads) everything runs on the
// calling thread.

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "engine/platform/Background.h"

namespace pegfall {

template <typename Result>
void RunInOrder(size_t count, int jobs, const std::function<Result(size_t)>& work,
                const std::function<void(size_t, Result&)>& emit) {
    const int usable = eng::kThreadsAvailable ? std::max(1, jobs) : 1;
    const size_t threads = std::min(count, static_cast<size_t>(usable));
    if (threads <= 1) {
        for (size_t i = 0; i < count; ++i) {
            Result result = work(i);
            emit(i, result);
        }
        return;
    }
    std::mutex mutex;
    std::condition_variable ready;
    std::vector<std::optional<Result>> results(count);
    size_t nextJob = 0;
    // Workers run at most this far ahead of the results handed back, so a
    // slow job early on does not let the finished ones pile up unbounded.
    const size_t window = threads * 4;
    size_t emitted = 0;
    std::condition_variable drained;

    auto worker = [&] {
        for (;;) {
            size_t job = 0;
            {
                std::unique_lock lock(mutex);
                drained.wait(lock, [&] { return nextJob >= count || nextJob < emitted + window; });
                if (nextJob >= count) return;
                job = nextJob++;
            }
            Result result = work(job);
            {
                const std::lock_guard lock(mutex);
                results[job] = std::move(result);
            }
            ready.notify_one();
        }
    };
    std::vector<std::thread> pool;
    pool.reserve(threads);
    for (size_t t = 0; t < threads; ++t) pool.emplace_back(worker);
    for (size_t i = 0; i < count; ++i) {
        std::optional<Result> result;
        {
            std::unique_lock lock(mutex);
            ready.wait(lock, [&] { return results[i].has_value(); });
            result = std::move(results[i]);
            results[i].reset();
            emitted = i + 1;
        }
        drained.notify_all();
        emit(i, *result);
    }
    for (std::thread& t : pool) t.join();
}

}  // namespace pegfall
