#pragma once
// Runs a command line as a player's shell would, for the tests of the
// `pegfall` command: its exit code and everything it printed.

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace testing_support {

struct CommandOutcome {
    // The exit status, or -1 when the command did not exit normally.
    int code = -1;
    std::string output;
};

// The built `pegfall` program.
inline std::string PegfallBinary() { return std::string(PEGFALL_BINARY_DIR) + "/app/pegfall"; }

// Runs `commandLine` through the shell and reads its standard output (add
// " 2>&1" to the line to read its errors too).
inline CommandOutcome RunCommand(const std::string& commandLine) {
    CommandOutcome out;
    FILE* pipe = popen(commandLine.c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    size_t n = 0;
    while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0) out.output.append(buffer, n);
    const int status = pclose(pipe);
    out.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

// The whole content of a file, or empty when it cannot be read.
inline std::string ReadWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace testing_support
