// Reading files the program did not write: special files, huge files and
// files that change kind are refused with a plain reason, never read, and
// never block the reader. Each reader of the game is tried on the same
// special files.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/input/InputScript.h"
#include "engine/storage/FileReader.h"
#include "engine/storage/StoredSettings.h"
#include "game/GameScripts/BoardFile.h"
#include "game/replay/MatchReplay.h"
#include "support/TempFolder.h"

namespace {

using eng::FileReading;
using eng::ReadRegularFile;

// The special files every reader is tried on, made in a temporary folder.
class SpecialFiles : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directory(Folder());
        // Opening a pipe for reading normally waits for a writer, and none ever comes here, so a
        // reader that simply opened the path would hang.
        ASSERT_EQ(::mkfifo(Fifo().c_str(), 0600), 0);
        // Reading /dev/zero never reaches an end, and the link hides the device behind an ordinary
        // name, so a reader has to judge what the link leads to.
        std::filesystem::create_symlink("/dev/zero", Zero());
        // One byte over 64 MiB, 67108865 bytes in all, which is more than any of the readers tried
        // below accepts.
        std::ofstream(Huge(), std::ios::binary) << std::string((64 << 20) + 1, 'x');
    }
    std::filesystem::path Folder() const { return temp.path / "a-folder"; }
    std::filesystem::path Fifo() const { return temp.path / "a-fifo"; }
    std::filesystem::path Zero() const { return temp.path / "zero-link"; }
    std::filesystem::path Huge() const { return temp.path / "huge"; }

    testing_support::TempFolder temp;
};

TEST_F(SpecialFiles, OnlyRegularFilesWithinTheLimitAreRead) {
    const std::filesystem::path small = temp.path / "small";
    std::ofstream(small, std::ios::binary) << std::string(100, 'a');
    struct Case {
        const char* what;
        std::filesystem::path path;
        std::size_t limit;
        // Tells a path where nothing was found from one that was found and refused; both carry an
        // error text.
        bool exists;
        const char* error;
    };
    // The limit is inclusive: the 100-byte file passes at 100 and is refused at 99. A path that
    // runs through a regular file counts as missing, not as a separate kind of failure.
    const std::vector<Case> cases = {
        {"a regular file", small, 100, true, ""},
        {"a file just over its limit", small, 99, true, "is larger than 99 bytes"},
        {"a folder", Folder(), 1 << 20, true, "is a folder, not a file"},
        {"a pipe with no writer", Fifo(), 1 << 20, true, "is a pipe, not a file"},
        {"a link to /dev/zero", Zero(), 1 << 20, true, "is a device, not a file"},
        {"/dev/null", "/dev/null", 1 << 20, true, "is a device, not a file"},
        {"a huge file", Huge(), 1 << 20, true, "is larger than 1 MiB"},
        {"nothing", temp.path / "missing", 1 << 20, false, "does not exist"},
        {"a path through a file", small / "below", 1 << 20, false, "does not exist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto begun = std::chrono::steady_clock::now();
        const FileReading read = ReadRegularFile(c.path, c.limit);
        EXPECT_LT(std::chrono::steady_clock::now() - begun, std::chrono::seconds(5));
        EXPECT_EQ(read.exists, c.exists);
        EXPECT_EQ(read.error, c.error);
        // An empty error text in the table stands for success, so the expected result of ok()
        // follows from it.
        EXPECT_EQ(read.ok(), std::string(c.error).empty());
        if (!read.ok()) {
            // A refused file hands back nothing, not even the part that would have fitted the
            // limit.
            EXPECT_TRUE(read.content.empty());
        }
    }
    EXPECT_EQ(ReadRegularFile(small, 100).content, std::string(100, 'a'));
    EXPECT_EQ(eng::RegularFileProblem(Fifo()), "is a pipe, not a file");
    EXPECT_EQ(eng::RegularFileProblem(small), "");
    // A missing file is no problem to this function, though ReadRegularFile reports it as an
    // error. A caller that needs the file to exist has to check that separately.
    EXPECT_EQ(eng::RegularFileProblem(temp.path / "missing"), "");
}

TEST_F(SpecialFiles, EveryReaderRefusesThemWithAReason) {
    for (const std::filesystem::path& path : {Folder(), Fifo(), Zero(), Huge()}) {
        SCOPED_TRACE(path.filename().string());
        const pegfall::BoardLoadResult board = pegfall::LoadBoardFile(path);
        ASSERT_TRUE(board.error);
        // Searching backwards from position 0 can only match at the start, so this tests the
        // prefix. Each loader words its own opening, and the kind of file follows it.
        EXPECT_EQ(board.error->problem.rfind("the file is ", 0), 0u) << board.error->problem;

        const eng::InputScriptReadResult script = eng::LoadInputScript(path.string());
        EXPECT_FALSE(script.ok);
        EXPECT_EQ(script.error.message.rfind("cannot open input script '" + path.string() + "': it is ", 0), 0u)
            << script.error.message;

        const pegfall::ReplayReadResult replay = pegfall::LoadReplay(path.string());
        EXPECT_FALSE(replay.replay);
        EXPECT_NE(replay.error.find(": it is "), std::string::npos) << replay.error;
    }
}

// The stored settings under the name of a special file: set aside (the link
// or pipe itself is moved, nothing is read from it) and defaults are used.
TEST_F(SpecialFiles, SettingsOnASpecialFileAreSetAside) {
    for (const std::filesystem::path& special : {Fifo(), Zero(), Huge()}) {
        SCOPED_TRACE(special.filename().string());
        testing_support::TempFolder data;
        const std::filesystem::path file = data.path / eng::StoredSettings::defaultFileName;
        // Renaming moves the link or pipe itself and leaves what it points to alone. It also takes
        // the file out of the fixture's folder, so each one serves a single round.
        std::filesystem::rename(special, file);
        // The capture has to exist before the store is built, because the store loads, and logs
        // its complaint, in its constructor.
        eng::ScopedLogCapture capture;
        eng::StoredSettings settings(data.path);
        EXPECT_EQ(settings.GetInt("a", 7), 7);
        ASSERT_EQ(capture->lines.size(), 1u);
        EXPECT_NE(capture->lines[0].text.find("it is "), std::string::npos) << capture->lines[0].text;
        EXPECT_NE(capture->lines[0].text.find("it was set aside as"), std::string::npos) << capture->lines[0].text;
        // The status of the link itself is asked for, so even a link left behind with nothing at
        // its end would be noticed.
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(file)));
        settings.SetInt("a", 1);
        // With the special file out of the way the name is free again, so a normal save succeeds.
        EXPECT_TRUE(settings.Save());
    }
}

TEST(FileReader, SizesReadAsPeopleWriteThem) {
    EXPECT_EQ(eng::ByteSizeText(512), "512 bytes");
    // A larger unit is used when the size divides evenly: 64 << 10 is 65536 bytes, exactly 64 KiB.
    // 1500 is not a multiple of 1024 and stays in bytes, so no size is rounded.
    EXPECT_EQ(eng::ByteSizeText(64 << 10), "64 KiB");
    EXPECT_EQ(eng::ByteSizeText(1 << 20), "1 MiB");
    EXPECT_EQ(eng::ByteSizeText(1500), "1500 bytes");
}

}  // namespace
