// pegfall-planner: the aim bot's planning process (game/replay/AimPlanner.h).
// The bot starts it with a socket as its standard input and output and asks
// it for whole planned matches until it closes the socket.

#include <unistd.h>

#include "engine/platform/LargeCodePages.h"
#include "game/replay/AimPlanner.h"

int main() {
    // Every copy it forks runs its code (app/CMakeLists.txt aligns it).
    eng::PutCodeOnLargePages();
    return pegfall::ServePlans(STDIN_FILENO, STDOUT_FILENO);
}
