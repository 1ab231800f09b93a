// pegfall-server: the tournament's HTTP JSON API over PostgreSQL. It brings
// the schema up to date, binds a loopback (or given) address, prints
// "pegfall-server listening on http://HOST:PORT" and serves until SIGINT or
// SIGTERM.

#include <csignal>
#include <cstdio>
#include <thread>

#include <httplib.h>

#include "server/Api.h"
#include "server/DbPool.h"
#include "server/Options.h"
#include "server/Schema.h"

namespace {

httplib::Server* running = nullptr;

extern "C" void OnStop(int) {
    if (running) running->stop();
}

constexpr const char* kUsage =
    "usage: pegfall-server --db CONNINFO [--host 127.0.0.1] [--port 0] [--pool-size 4] [--pace 1]\n"
    "                      [--slack 5] [--threads 16] [--connections 8] [--port-file FILE]\n";

}  // namespace

int main(int argc, char** argv) {
    try {
        const pegserver::Options options(argc, argv,
                                         {{"db", ""},
                                          {"host", "127.0.0.1"},
                                          {"port", "0"},
                                          {"pool-size", "4"},
                                          {"pace", "1"},
                                          {"slack", "5"},
                                          {"threads", "16"},
                                          {"connections", "8"},
                                          {"port-file", ""}});
        if (options.Text("db").empty()) throw std::invalid_argument("--db (or PEGFALL_DB) names the database");
        pegserver::ApiDef def;
        def.poolSize = options.Whole("pool-size", 1, 1000);
        def.pace = options.Number("pace", 0.0, 10.0);
        def.slackSeconds = options.Number("slack", 0.0, 3600.0);
        const int threads = options.Whole("threads", 1, 256);
        const int port = options.Whole("port", 0, 65535);

        {
            pqxx::connection connection(options.Text("db"));
            const int version = pegserver::Migrate(connection);
            std::printf("pegfall-server: the records are at schema version %d\n", version);
        }
        pegserver::DbPool db(options.Text("db"), options.Whole("connections", 1, 256));

        httplib::Server server;
        server.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
        // Bounded requests: a body of at most 4 MiB, read within 10 s.
        server.set_payload_max_length(4 * 1024 * 1024);
        server.set_read_timeout(10, 0);
        server.set_write_timeout(10, 0);
        server.set_keep_alive_max_count(1000);
        // Answers go out at once, not held back to be merged with later writes.
        server.set_tcp_nodelay(true);
        // An idle kept-alive connection holds a thread: it is let go soon,
        // which also bounds how long a stop waits for them.
        server.set_keep_alive_timeout(2);
        // One line per request: method, path and status, never a header (the token).
        server.set_logger([](const httplib::Request& req, const httplib::Response& res) {
            if (res.status >= 400)
                std::fprintf(stderr, "pegfall-server: %s %s -> %d\n", req.method.c_str(), req.path.c_str(),
                             res.status);
        });
        const std::string host = options.Text("host");
        const int bound = port == 0 ? server.bind_to_any_port(host) : (server.bind_to_port(host, port) ? port : -1);
        if (bound <= 0) {
            std::fprintf(stderr, "pegfall-server: cannot listen on %s:%d\n", host.c_str(), port);
            return 1;
        }
        if (!options.Text("port-file").empty()) {
            const std::string temporary = options.Text("port-file") + ".part";
            if (FILE* file = std::fopen(temporary.c_str(), "w")) {
                std::fprintf(file, "%d\n", bound);
                std::fclose(file);
                std::rename(temporary.c_str(), options.Text("port-file").c_str());
            }
        }
        pegserver::InstallApi(server, db, def);
        running = &server;
        std::signal(SIGINT, OnStop);
        std::signal(SIGTERM, OnStop);
        std::signal(SIGPIPE, SIG_IGN);
        std::printf("pegfall-server listening on http://%s:%d\n", host.c_str(), bound);
        std::fflush(stdout);
        server.listen_after_bind();
        running = nullptr;
        std::printf("pegfall-server stopped\n");
        return 0;
    } catch (const std::invalid_argument& error) {
        std::fprintf(stderr, "pegfall-server: %s\n%s", error.what(), kUsage);
        return 2;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "pegfall-server: %s\n", error.what());
        return 1;
    }
}
