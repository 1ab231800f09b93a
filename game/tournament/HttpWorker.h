#pragma once
// HTTP requests carried out one after another on a background thread with
// libcurl; their answers are handed back on the thread that calls Deliver(),
// which the networked platform does at the start of a frame, so every
// callback runs on the game's main thread and never inside Send().
//
//   HttpWorker http("http://127.0.0.1:8080");
//   http.Send({"POST", "/v1/players", R"({"name":"Ann"})"}, [](const HttpAnswer& a) { ... });
//   http.Deliver();   // each frame
//
// The bearer token, when set, is sent with every request that asks for it
// and never written anywhere else.

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace pegfall {

struct HttpCall {
    std::string method = "GET";
    std::string path;
    std::string body;
    bool authorized = true;
};

struct HttpAnswer {
    // The HTTP status, or 0 when no answer came (no connection, a timeout).
    long status = 0;
    std::string body;
    // What went wrong on the way when status is 0.
    std::string transportError;
};

class HttpWorker {
public:
    using Done = std::function<void(const HttpAnswer&)>;

    // `baseUrl`: "http://host:port", no trailing slash. `timeoutSeconds`
    // bounds each request as a whole.
    explicit HttpWorker(std::string baseUrl, long timeoutSeconds = 10);
    ~HttpWorker();
    HttpWorker(const HttpWorker&) = delete;
    HttpWorker& operator=(const HttpWorker&) = delete;

    void SetToken(const std::string& token);
    void Send(HttpCall call, Done done);
    // Runs the callbacks of the answers that have arrived.
    void Deliver();
    // Requests sent and not yet delivered.
    int InFlight() const;
    const std::string& BaseUrl() const { return baseUrl; }

private:
    struct Job {
        HttpCall call;
        Done done;
        HttpAnswer answer;
    };
    void Run();
    HttpAnswer Perform(void* curl, const HttpCall& call);

    std::string baseUrl;
    long timeoutSeconds = 10;
    mutable std::mutex mutex;
    std::condition_variable wake;
    std::deque<Job> waiting;
    std::vector<Job> finished;
    std::string token;
    int inFlight = 0;
    bool stopping = false;
    // Read by the transfer in progress, so closing the game never waits for
    // a server that does not answer.
    std::atomic<bool> aborting{false};
    std::thread thread;
};

}  // namespace pegfall
