/*
 * Carries out queued HTTP requests one at a time on a worker thread, over a single curl handle
 * that is kept between requests. Send() appends a job to `waiting`, Run() takes it from the front,
 * performs it and moves it to `finished`, and Deliver() empties that list and runs the callbacks
 * on its caller's thread. One mutex guards both lists, the token, the count and `stopping`; it is
 * not held during a transfer or a callback.
 */
#include "game/tournament/HttpWorker.h"

#include <curl/curl.h>

namespace pegfall {

namespace {

constexpr size_t kMaxAnswerBytes = 4 * 1024 * 1024;

// Curl may call this many times for one body, so the bound is checked against the running total.
// Returning fewer bytes than were offered makes curl fail the transfer.
size_t Collect(char* data, size_t size, size_t count, void* user) {
    auto* body = static_cast<std::string*>(user);
    const size_t bytes = size * count;
    // An answer beyond the bound stops the transfer (curl reports an error).
    if (body->size() + bytes > kMaxAnswerBytes) return 0;
    body->append(data, bytes);
    return bytes;
}

// Stops the transfer (curl reports it aborted) once the worker is closing.
int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<std::atomic<bool>*>(user)->load() ? 1 : 0;
}

// libcurl's global set-up, once per process.
void InitCurl() {
    static const bool done = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
    (void)done;
}

}  // namespace

HttpWorker::HttpWorker(std::string baseUrl, long timeoutSeconds)
    : baseUrl(std::move(baseUrl)), timeoutSeconds(timeoutSeconds) {
    InitCurl();
    thread = std::thread([this] { Run(); });
}

HttpWorker::~HttpWorker() {
    // Set before the join so a running transfer is cut short. Jobs still waiting or not yet
    // delivered are dropped without their callbacks.
    aborting = true;
    {
        // Changed under the mutex so the worker cannot miss the wake between testing its condition
        // and going to sleep.
        std::lock_guard lock(mutex);
        stopping = true;
    }
    wake.notify_all();
    thread.join();
}

void HttpWorker::SetToken(const std::string& value) {
    std::lock_guard lock(mutex);
    token = value;
}

void HttpWorker::Send(HttpCall call, Done done) {
    {
        std::lock_guard lock(mutex);
        waiting.push_back(Job{std::move(call), std::move(done), {}});
        ++inFlight;
    }
    wake.notify_one();
}

void HttpWorker::Deliver() {
    std::vector<Job> ready;
    {
        std::lock_guard lock(mutex);
        // Swapping under the lock and calling back outside it lets a callback use Send() or
        // SetToken() without a deadlock.
        ready.swap(finished);
        inFlight -= static_cast<int>(ready.size());
    }
    for (Job& job : ready)
        if (job.done) job.done(job.answer);
}

int HttpWorker::InFlight() const {
    std::lock_guard lock(mutex);
    return inFlight;
}

void HttpWorker::Run() {
    CURL* curl = curl_easy_init();
    while (true) {
        Job job;
        {
            std::unique_lock lock(mutex);
            wake.wait(lock, [&] { return stopping || !waiting.empty(); });
            if (stopping) break;
            job = std::move(waiting.front());
            waiting.pop_front();
        }
        // Without a handle each job still gets an answer, with status 0, so its callback runs.
        job.answer = curl ? Perform(curl, job.call) : HttpAnswer{0, {}, "libcurl could not start"};
        std::lock_guard lock(mutex);
        finished.push_back(std::move(job));
    }
    if (curl) curl_easy_cleanup(curl);
}

HttpAnswer HttpWorker::Perform(void* handle, const HttpCall& call) {
    CURL* curl = static_cast<CURL*>(handle);
    // Clears the last request's options, such as POST, but keeps curl's open connections for
    // reuse.
    curl_easy_reset(curl);
    HttpAnswer answer;
    const std::string url = baseUrl + call.path;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 3L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, timeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer.body);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, Progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &aborting);
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
    if (call.authorized) {
        std::string header;
        {
            // The token may be changed from another thread meanwhile. Curl's list copies the
            // header text, so the local string may go.
            std::lock_guard lock(mutex);
            header = "Authorization: Bearer " + token;
        }
        headers = curl_slist_append(headers, header.c_str());
    }
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    if (call.method == "POST") {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        // Curl does not copy this body; `call` must outlive the transfer, which it does as part of
        // Run()'s job.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, call.body.c_str());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(call.body.size()));
    }
    const CURLcode code = curl_easy_perform(curl);
    curl_slist_free_all(headers);
    if (code != CURLE_OK) {
        answer.status = 0;
        answer.body.clear();
        answer.transportError = curl_easy_strerror(code);
        return answer;
    }
    // A reply such as 404 also ends here as CURLE_OK, so callers must look at the status.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &answer.status);
    return answer;
}

}  // namespace pegfall
