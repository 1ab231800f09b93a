/*
 * Starts and stops the processes behind an online test and gives the test HTTP and SQL access to
 * them. Service first brings up the cluster, whose printed connection string goes to the server
 * and the workers; the server then reports its port through a file, and Url and the tests' calls
 * use that port. Process owns one child by its pid, and WaitFor is the polling loop behind
 * start-up and the tests' own conditions. Teardown ends the workers and the server before the
 * cluster, so the database goes last. Call and Register speak the HTTP API without the game's
 * client code.
 */
#pragma once
// The tournament service as the tests run it: a private PostgreSQL cluster in
// a temporary folder (socket only), the real pegfall-server on a loopback
// port and real pegfall-verify-worker processes, all started here and all
// stopped when the fixture goes away. Every wait is bounded.

#include <signal.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <pqxx/pqxx>

#include "support/RunCommand.h"
#include "support/TempFolder.h"

namespace service_test {

using nlohmann::json;

inline std::string ServerBinary() { return std::string(PEGFALL_BINARY_DIR) + "/server/pegfall-server"; }
inline std::string WorkerBinary() { return std::string(PEGFALL_BINARY_DIR) + "/server/pegfall-verify-worker"; }
inline std::string ClusterScript() { return std::string(PEGFALL_SOURCE_DIR) + "/scripts/pg-cluster"; }

// A child process with its output in a log file; killed when destroyed.
class Process {
public:
    // The parent keeps the child's pid, while the child turns into argv[0]. execv does not search
    // PATH, so argv[0] has to be a path.
    Process(const std::vector<std::string>& argv, const std::filesystem::path& log) {
        pid = fork();
        if (pid == 0) {
            // Appending lets several workers share one log and keeps the output of a server that
            // is started again.
            const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
            if (fd >= 0) {
                dup2(fd, 1);
                dup2(fd, 2);
            }
            std::vector<char*> args;
            for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            execv(args[0], args.data());
            // Reached only when execv fails. _exit skips the exit handlers and buffered output
            // copied from the test process, and 127 becomes the exit code that Wait reports.
            _exit(127);
        }
    }
    ~Process() { Stop(SIGKILL); }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    // Sends the signal and waits (at most 20 s) for the exit; the exit code.
    int Stop(int signal = SIGTERM) {
        // After the child is reaped pid is -1, so a second Stop just returns the remembered code.
        // The guard also matters because kill with -1 would signal every process the user may
        // signal.
        if (pid <= 0) return exitCode;
        kill(pid, signal);
        for (int i = 0; i < 2000; ++i) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                // A child ended by a signal has no exit code and counts as -1.
                exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                pid = -1;
                return exitCode;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        kill(pid, SIGKILL);
        // SIGKILL cannot be ignored, so this blocking wait reaps the child and leaves no zombie.
        waitpid(pid, nullptr, 0);
        pid = -1;
        return exitCode;
    }
    // Waits (bounded) for the process to end by itself; its exit code, or
    // nothing when it is still running at the deadline.
    std::optional<int> Wait(double seconds) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (pid > 0 && std::chrono::steady_clock::now() < until) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                pid = -1;
                return exitCode;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (pid > 0) return std::nullopt;
        return exitCode;
    }
    // Turns false once Stop or Wait has reaped the child; it does not look at the process itself.
    bool Running() const { return pid > 0; }

private:
    pid_t pid = -1;
    int exitCode = -1;
};

// Polls `ready` every 20 ms for at most `seconds`.
template <typename F>
bool WaitFor(F ready, double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
        if (ready()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // One last try after the deadline, so a condition that came true during the final sleep still
    // counts, and a limit of 0 s still checks once.
    return ready();
}

// Command-line settings for one server process. Port 0 leaves the choice of port to the server
// side, which is why it is read back from the port file.
struct ServerOptions {
    int poolSize = 3;
    double pace = 0.0;
    double slack = 5.0;
    int port = 0;
};

class Service {
public:
    explicit Service(int workers = 2) {
        // The cluster belongs to the postgres user under root: it must be
        // able to reach its folder.
        chmod(folder.path.c_str(), 0711);
        const auto start = testing_support::RunCommand(ClusterScript() + " start " + ClusterDir() + " 2>&1");
        if (start.code != 0) throw std::runtime_error("the PostgreSQL cluster did not start: " + start.output);
        // The first line the script prints is the connection string; later lines are dropped.
        conninfo = start.output.substr(0, start.output.find('\n'));
        StartServer();
        for (int i = 0; i < workers; ++i) StartWorker();
    }
    ~Service() {
        // Destroying a Process kills it, so these clients are gone when the cluster is told to
        // stop.
        workers.clear();
        server.reset();
        testing_support::RunCommand(ClusterScript() + " stop " + ClusterDir() + " 2>&1");
    }

    std::string ClusterDir() const { return (folder.path / "pg").string(); }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port); }

    // Starts (or starts again) the server; waits until it listens.
    void StartServer(ServerOptions options = {}) {
        // A new name for each start (port-1, port-2), because the file's existence is the sign of
        // readiness: a leftover file would end the wait at once.
        const std::filesystem::path portFile = folder.path / ("port-" + std::to_string(++servers));
        // After StopServer the old port is asked for again, so URLs already handed to bots keep
        // working. On the first start port is 0 and stays so.
        if (options.port == 0 && port != 0 && !server) options.port = port;
        server = StartServerProcess(options, portFile);
        if (options.port == 0 || port == 0) port = ReadPort(portFile);
    }
    // A further server on the same records (another setting), its port.
    std::pair<std::unique_ptr<Process>, int> ExtraServer(ServerOptions options) {
        // The caller owns the returned process, which dies with it; Url and port still mean the
        // main server.
        const std::filesystem::path portFile = folder.path / ("port-" + std::to_string(++servers));
        auto process = StartServerProcess(options, portFile);
        return {std::move(process), ReadPort(portFile)};
    }
    void StopServer(int signal = SIGTERM) {
        if (server) server->Stop(signal);
        server.reset();
    }
    Process& StartWorker(const std::vector<std::string>& extra = {}) {
        std::vector<std::string> argv = {WorkerBinary(), "--db", conninfo, "--review-candidates", "2"};
        argv.insert(argv.end(), extra.begin(), extra.end());
        // The vector holds pointers, so a returned Process& stays valid when more workers are
        // added, until StopWorkers or the fixture's end.
        workers.push_back(std::make_unique<Process>(argv, folder.path / "workers.log"));
        return *workers.back();
    }
    void StopWorkers() { workers.clear(); }
    void RestartDatabase() {
        const auto again = testing_support::RunCommand(ClusterScript() + " restart " + ClusterDir() + " 2>&1");
        if (again.code != 0) throw std::runtime_error("the cluster did not restart: " + again.output);
    }

    // A query against the records, for the tests' own checks.
    pqxx::result Query(const std::string& sql) {
        // A connection per query keeps this working after RestartDatabase. A nontransaction
        // commits each statement by itself, so an INSERT needs no commit.
        pqxx::connection connection(conninfo);
        pqxx::nontransaction tx(connection);
        return tx.exec(sql);
    }
    long Count(const std::string& sql) { return Query(sql)[0][0].as<long>(); }
    // Waits until no submission is pending (bounded).
    bool Settled(double seconds = 60.0) {
        // Also true when nothing has been submitted yet, so submit before calling it.
        return WaitFor([&] { return Count("SELECT count(*) FROM submissions WHERE state = 'pending'") == 0; },
                       seconds);
    }

    // Declared before the processes and therefore destroyed after them.
    testing_support::TempFolder folder;
    std::string conninfo;
    int port = 0;
    // The same name gives the same folder, which is how a later platform finds an earlier player's
    // data.
    std::filesystem::path PlayerFolder(const std::string& name) {
        const std::filesystem::path path = folder.path / ("player-" + name);
        std::filesystem::create_directories(path);
        return path;
    }

private:
    std::unique_ptr<Process> StartServerProcess(const ServerOptions& options, const std::filesystem::path& portFile) {
        std::vector<std::string> argv = {ServerBinary(), "--db", conninfo, "--port", std::to_string(options.port),
                                         "--pool-size", std::to_string(options.poolSize), "--pace",
                                         std::to_string(options.pace), "--slack", std::to_string(options.slack),
                                         "--port-file", portFile.string()};
        auto process = std::make_unique<Process>(argv, folder.path / "server.log");
        // On a timeout the exception carries the server's log, and the local process is killed on
        // the way out.
        if (!WaitFor([&] { return std::filesystem::exists(portFile); }, 20.0))
            throw std::runtime_error("the server did not start: " + testing_support::ReadText(folder.path / "server.log"));
        return process;
    }
    static int ReadPort(const std::filesystem::path& portFile) {
        return std::stoi(testing_support::ReadText(portFile));
    }

    std::unique_ptr<Process> server;
    std::vector<std::unique_ptr<Process>> workers;
    int servers = 0;
};

// A registered player speaking the API directly.
struct Player {
    int64_t id = 0;
    std::string token;
};

// Status 0 means that no HTTP answer arrived.
struct Answer {
    int status = 0;
    json body;
};

inline Answer Call(int port, const std::string& method, const std::string& path, const std::string& token = "",
                   const std::string& body = "{}") {
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(20, 0);
    httplib::Headers headers;
    if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
    // Anything but "POST" is sent as GET, and the body is then ignored.
    httplib::Result result = method == "POST" ? client.Post(path.c_str(), headers, body, "application/json")
                                              : client.Get(path.c_str(), headers);
    Answer answer;
    if (!result) return answer;
    answer.status = result->status;
    // With exceptions off, text that is not JSON gives a discarded value, for which is_object() is
    // false.
    answer.body = json::parse(result->body, nullptr, false);
    return answer;
}

inline Player Register(int port, const std::string& name) {
    const Answer answer = Call(port, "POST", "/v1/players", "", json{{"name", name}}.dump());
    if (answer.status != 201) throw std::runtime_error("registration failed");
    return {answer.body["player"].get<int64_t>(), answer.body["token"].get<std::string>()};
}

}  // namespace service_test
