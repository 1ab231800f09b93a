// The networked binding's HTTP side on its own, against a loopback socket
// that takes connections and never answers.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "game/tournament/NetworkPlatform.h"
#include "support/TempFolder.h"

namespace {

// A listening socket on 127.0.0.1 that accepts nothing: connections wait in
// its backlog, and no request is ever answered.
class SilentServer {
public:
    SilentServer() {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(fd, 8);
        socklen_t length = sizeof address;
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
    }
    ~SilentServer() { close(fd); }
    int fd = -1;
    int port = 0;
};

TEST(HttpWorker, ClosingTheGameNeverWaitsForAServerThatDoesNotAnswer) {
    SilentServer silent;
    testing_support::TempFolder folder;
    auto engine = std::make_unique<eng::Engine>();
    pegfall::NetworkPlatformDef def;
    def.server = "http://127.0.0.1:" + std::to_string(silent.port);
    def.local.dataFolder = folder.path;
    pegfall::NetworkPlatform& platform = pegfall::NetworkPlatform::Install(*engine, def);
    engine->Frame(1.0f / 60.0f);
    ASSERT_EQ(platform.Http().InFlight(), 1) << "the registration waits for its answer";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    engine->Frame(1.0f / 60.0f);
    EXPECT_FALSE(platform.Registered());
    EXPECT_EQ(platform.Http().InFlight(), 1);

    const auto start = std::chrono::steady_clock::now();
    engine.reset();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 2.0) << "the request's own timeout is 10 s";
}

}  // namespace
