#pragma once
// Work handed to a thread of its own, where the build has threads:
//
//   std::future<Opened> opening = eng::StartInBackground(&OpenOnThisThread, rate);
//   ...
//   Adopt(opening.get());
//
// A browser build without threads links stand-ins whose thread start always
// fails. std::async then never returns: the task that could not start is
// dropped, and dropping it waits for a run that never comes, in a wait that
// cannot sleep either. There the work runs at once, on the calling thread,
// and the future is ready when StartInBackground returns; the caller's later
// wait or get finds it done.

#include <future>
#include <utility>

namespace eng {

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
inline constexpr bool kThreadsAvailable = false;
#else
inline constexpr bool kThreadsAvailable = true;
#endif

template <typename Work, typename... Args>
auto StartInBackground(Work&& work, Args&&... args) {
    if constexpr (kThreadsAvailable) {
        return std::async(std::launch::async, std::forward<Work>(work), std::forward<Args>(args)...);
    } else {
        // A deferred task runs on the thread that first waits for it: here, now.
        auto future = std::async(std::launch::deferred, std::forward<Work>(work), std::forward<Args>(args)...);
        future.wait();
        return future;
    }
}

}  // namespace eng
