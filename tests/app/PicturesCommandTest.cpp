// The picture commands the README's pictures are made with: a bot match's
// replay filmed headless (drawing it changes nothing of the match), the
// frames laid out as a contact sheet, and played as an animated PNG whose
// chunks a viewer can follow.

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/RunCommand.h"

namespace {

namespace fs = std::filesystem;

// The command lines below put this path in single quotes, so a build folder with spaces in its
// name still reaches the shell as one word.
const std::string kPegfall = testing_support::PegfallBinary();

testing_support::CommandOutcome RunShell(const std::string& command) {
    // Messages are looked for in one output string, so the error stream is folded into standard
    // output and a test need not care which of the two a line was written to.
    return testing_support::RunCommand(command + " 2>&1");
}

struct TempDir {
    fs::path path;
    TempDir() {
        // mkdtemp writes the final name over the six X's, so it needs a writable buffer and not a
        // literal. When it fails, path stays empty.
        std::string pattern = (fs::temp_directory_path() / "pegfall-pictures-XXXXXX").string();
        if (mkdtemp(pattern.data())) path = pattern;
    }
    ~TempDir() {
        // The overload with an error code does not throw, which matters in a destructor. It also
        // runs when an ASSERT leaves the test early, so a failed run keeps no folder behind.
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    std::string operator/(const std::string& name) const { return (path / name).string(); }
};

// PNG stores its numbers with the highest byte first: 00 00 00 5A reads as 90. The cast to
// unsigned char keeps bytes from 0x80 up from being sign-extended into the upper bits. There is no
// bounds check, so the caller must know that four bytes follow `at`.
uint32_t Be32(const std::string& bytes, size_t at) {
    uint32_t v = 0;
    for (size_t k = 0; k < 4; ++k) v = (v << 8) | static_cast<unsigned char>(bytes[at + k]);
    return v;
}

// The chunk types of a PNG, in order (empty when the bytes are no PNG).
std::vector<std::string> Chunks(const std::string& png) {
    std::vector<std::string> out;
    if (png.size() < 8 || png.substr(0, 8) != std::string("\x89PNG\r\n\x1a\n", 8)) return out;
    // A chunk is a 4-byte length, a 4-byte type, the data and a 4-byte checksum, so 12 bytes
    // surround the data. Asking for those 12 keeps the reads of length and type inside the string.
    for (size_t at = 8; at + 12 <= png.size();) {
        const uint32_t length = Be32(png, at);
        out.push_back(png.substr(at + 4, 4));
        // The header chunk carries 13 bytes, so the walk goes from 8 to 8 + 12 + 13 = 33, the
        // offset the animation checks below count from.
        at += 12 + length;
    }
    return out;
}

// Each command works on files the one before it wrote: simulate gives the replay, film the frames,
// and both the sheet and the animation are built from those frames. That is why the exit codes are
// asserted and not just expected.
TEST(PicturesCommand, AFilmedReplayEndsAsRecordedAndItsFramesMakeASheetAndAnAnimation) {
    TempDir dir;
    const std::string replay = dir / "match.input";
    ASSERT_EQ(RunShell("'" + kPegfall + "' simulate --seed 3 --matches 1 --bot aim --replay-out '" + replay + "'").code, 0);

    // The sequence includes both ends: frames 100, 110, 120 and 130 make four pictures, and the
    // single shot at frame 30 makes the fifth. The files are numbered by their place in the
    // sequence, not by frame.
    const testing_support::CommandOutcome film =
        RunShell("'" + kPegfall + "' film '" + replay + "' --out-dir '" + (dir / "shots") +
                 "' --shot first@30 --sequence f@100-130/10 --log-frames");
    ASSERT_EQ(film.code, 0) << film.output;
    // Drawing the match, its effects included, changed nothing of it.
    EXPECT_NE(film.output.find("filmed 5 pictures; the match ended as recorded"), std::string::npos) << film.output;
    EXPECT_NE(film.output.find("frame 0: Multipliers randomized!"), std::string::npos) << film.output;
    for (const char* name : {"first.png", "f-000.png", "f-001.png", "f-002.png", "f-003.png"})
        EXPECT_TRUE(fs::exists(dir.path / "shots" / name)) << name;

    // Three pictures in two columns need two rows, the second half filled. One caption has a
    // space, so each pair is quoted as a whole.
    const testing_support::CommandOutcome sheet =
        RunShell("'" + kPegfall + "' contact-sheet --out '" + (dir / "sheet.png") + "' --columns 2 --width 100 'the start=" +
                 (dir / "shots/first.png") + "' 'later=" + (dir / "shots/f-000.png") + "' 'later still=" +
                 (dir / "shots/f-001.png") + "'");
    ASSERT_EQ(sheet.code, 0) << sheet.output;
    const std::string sheetPng = testing_support::ReadWholeFile(dir / "sheet.png");
    ASSERT_FALSE(Chunks(sheetPng).empty());
    // Two columns of 100 pixels with their gaps; two rows of pictures and captions.
    EXPECT_EQ(Be32(sheetPng, 16), 2u * 100u + 3u * 14u);
    // A 9:16 picture 100 pixels wide is about 178 high, so two rows alone take 356. The sheet must
    // be higher than that to hold captions and gaps too.
    EXPECT_GT(Be32(sheetPng, 20), 2u * 178u);

    const testing_support::CommandOutcome animation =
        RunShell("'" + kPegfall + "' animate --out '" + (dir / "shot.png") + "' --delay 50 --width 90 '" +
                 (dir / "shots/f-000.png") + "' '" + (dir / "shots/f-001.png") + "' '" + (dir / "shots/f-002.png") + "'");
    ASSERT_EQ(animation.code, 0) << animation.output;
    const std::string apng = testing_support::ReadWholeFile(dir / "shot.png");
    const std::vector<std::string> chunks = Chunks(apng);
    // This has to stop the test on a short list, because the lines below index the vector without
    // checking.
    ASSERT_GE(chunks.size(), 8u);
    EXPECT_EQ(chunks.front(), "IHDR");
    // A viewer treats the file as animated only if the control chunk comes before the image data,
    // so its place right after the header matters.
    EXPECT_EQ(chunks[1], "acTL");
    EXPECT_EQ(chunks.back(), "IEND");
    EXPECT_EQ(Be32(apng, 16), 90u) << "scaled to the asked width";
    // The animation control chunk: three frames, looping for ever.
    EXPECT_EQ(Be32(apng, 33 + 8), 3u);
    // The chunk starts at 33 and its data 8 bytes later, at 41. The frame count comes first and
    // the play count follows at 45, where 0 means no limit.
    EXPECT_EQ(Be32(apng, 33 + 12), 0u);
    EXPECT_EQ(std::count(chunks.begin(), chunks.end(), "fcTL"), 3);
    // The first frame is stored as the ordinary image data, which a viewer without animation
    // support shows as a still. The other two go into fdAT chunks, and a frame may be split over
    // several, hence the lower bounds.
    EXPECT_GE(std::count(chunks.begin(), chunks.end(), "fdAT"), 2);
    EXPECT_GE(std::count(chunks.begin(), chunks.end(), "IDAT"), 1);
}

TEST(PicturesCommand, BadRequestsExitWithTwoAndSayWhy) {
    struct Case {
        const char* args;
        const char* message;
    };
    // The expected answers concern the arguments, so these must be judged before a named file is
    // opened. In f@9-3/1 the range ends before it starts, and ../escape is refused because it
    // holds a folder.
    const Case cases[] = {
        {"film", "film needs a replay FILE"},
        {"film x.input", "film needs --out-dir DIR"},
        {"film x.input --out-dir d --shot ../escape@3", "--shot needs NAME@FRAME (a plain file name)"},
        {"film x.input --out-dir d --sequence f@9-3/1", "--sequence needs PREFIX@FROM-TO/STEP"},
        {"film x.input --out-dir d --tail -1", "--tail needs seconds from 0 to 600"},
        {"contact-sheet a=b.png", "contact-sheet needs --out PNG"},
        {"contact-sheet --out s.png picture.png", "contact-sheet takes CAPTION=PICTURE.png"},
        {"animate --out a.png", "animate needs FRAME.png files"},
        {"animate --out a.png --delay 0 f.png", "--delay needs a whole number in range"},
    };
    for (const Case& c : cases) {
        const testing_support::CommandOutcome o = RunShell("'" + kPegfall + "' " + c.args);
        EXPECT_EQ(o.code, 2) << c.args << "\n" << o.output;
        EXPECT_NE(o.output.find(c.message), std::string::npos) << c.args << "\n" << o.output;
    }
    // A picture that cannot be read fails with its name.
    const testing_support::CommandOutcome missing = RunShell("'" + kPegfall + "' animate --out /tmp/none.png /nowhere/f.png");
    // Status 1 is for a well-formed request that fails while it is carried out; 2 stays reserved
    // for usage errors.
    EXPECT_EQ(missing.code, 1);
    EXPECT_NE(missing.output.find("cannot read /nowhere/f.png"), std::string::npos) << missing.output;
}

}  // namespace
