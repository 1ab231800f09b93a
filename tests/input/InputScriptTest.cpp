// The input script's text form: exact round trips, strict reading with the
// fault's line, and no crash on any mangled text.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/core/Random.h"
#include "engine/input/InputScript.h"

using eng::InputEvent;
using eng::InputEventType;

namespace {

// Eight frames chosen to strain the text form: floats with no exact short decimal, such as 0.1f,
// 1e-7f and 123456.789f, a frame time of zero, and quiet frames with equal and with unequal times.
// The events must also make sense in order, because the parser refuses a move or lift of a finger
// that is not down: finger 0 is pressed in frame 0 and lifted in frame 3, and finger 1 is pressed
// and canceled within frame 3. One test below looks for exact lines of this script's text, so a
// change to the frames can break it.
eng::InputScript SampleScript() {
    eng::InputScript s;
    s.frames.push_back({1.0f / 60.0f, {InputEvent::Touch(InputEventType::TouchDown, 0, {269.5f, 959.0f})}});
    s.frames.push_back({1.0f / 60.0f, {}});
    s.frames.push_back({1.0f / 60.0f, {}});
    s.frames.push_back({1.0f / 60.0f,
                        {InputEvent::Touch(InputEventType::TouchMove, 0, {0.1f, -3.25f}),
                         InputEvent::Touch(InputEventType::TouchDown, 1, {1e-7f, 123456.789f}),
                         InputEvent::Touch(InputEventType::TouchUp, 0, {0.1f, -3.25f}),
                         InputEvent::Touch(InputEventType::TouchCancel, 1, {2, 2})}});
    // Zero is a legal frame time; refusal starts below it, as the -0.016 case further down shows.
    s.frames.push_back({0.0f, {}});
    s.frames.push_back({0.033333335f,
                        {InputEvent::MouseMoveTo({3, 4}), InputEvent::Mouse(InputEventType::MouseDown, 0, {3, 4}),
                         InputEvent::Mouse(InputEventType::MouseDown, 2, {3, 4}),
                         InputEvent::Mouse(InputEventType::MouseUp, 0, {5, 4}), InputEvent::Focus(false),
                         InputEvent::Focus(true)}});
    // Quiet neighbours whose times differ: folding them into one run would lose one of the two
    // times.
    s.frames.push_back({0.1f, {}});
    s.frames.push_back({0.2f, {}});
    return s;
}

TEST(InputScript, WriteThenReadGivesTheSameScriptToTheBit) {
    const eng::InputScript original = SampleScript();
    const std::string text = eng::WriteInputScript(original);
    const auto read = eng::ParseInputScript(text);
    ASSERT_TRUE(read.ok) << read.error.ToString() << "\n" << text;
    // EXPECT_EQ adds no tolerance, so the writer needs enough digits to bring each float back
    // unchanged; 1/60 takes the form 0.016666668.
    EXPECT_EQ(read.script, original);
    // The two empty frames of the same time share one line; different times do not.
    EXPECT_NE(text.find("frames 2 0.016666668\n"), std::string::npos) << text;
    EXPECT_NE(text.find("frame 0.1\nframe 0.2\n"), std::string::npos) << text;
    // Writing what was read gives the same text.
    EXPECT_EQ(eng::WriteInputScript(read.script), text);
}

TEST(InputScript, HandWrittenScriptsReadWithCommentsBlankLinesAndCrLf) {
    // The text mixes CRLF and LF line ends, a tab indent, repeated spaces, comments before the
    // header and between commands, and a last line without a line break. None of these may change
    // what is read.
    const auto read = eng::ParseInputScript(
        "# a drag to the right, then a release\r\n"
        "\r\n"
        "pegfall-input 1\r\n"
        "frame 0.016\r\n"
        "\ttouch   down 0 100 200\r\n"
        "  # the finger moves\n"
        "frames 3 0.016\n"
        "frame 0.016\n"
        "touch move 0 150 200\n"
        "frame 0.016\n"
        "touch up 0 150 200");
    ASSERT_TRUE(read.ok) << read.error.ToString();
    // 1 + 3 + 1 + 1 frames: the 'frames 3' line expands to indices 1 to 3, so the move belongs to
    // frame 4 and the lift to frame 5.
    ASSERT_EQ(read.script.frames.size(), 6u);
    EXPECT_EQ(read.script.frames[0].events, (std::vector{InputEvent::Touch(InputEventType::TouchDown, 0, {100, 200})}));
    EXPECT_TRUE(read.script.frames[3].events.empty());
    EXPECT_EQ(read.script.frames[5].events, (std::vector{InputEvent::Touch(InputEventType::TouchUp, 0, {150, 200})}));
    EXPECT_FLOAT_EQ(read.script.frames[2].frameTime, 0.016f);
}

TEST(InputScript, AnEmptyScriptIsOnlyItsHeader) {
    // A header without frames is a valid script, while a text without a header is refused, as the
    // first malformed case shows.
    const auto read = eng::ParseInputScript(eng::WriteInputScript({}));
    ASSERT_TRUE(read.ok) << read.error.ToString();
    EXPECT_TRUE(read.script.frames.empty());
}

// One malformed text and the fault the parser must report for it: the line counted from 1, or 0
// when there is no line to blame, and a piece of the message. Matching a piece leaves the rest of
// the wording free to change.
struct BadCase {
    const char* text;
    int line;
    const char* message;
};

TEST(InputScript, MalformedScriptsAreRefusedWithTheLineAndTheReason) {
    const BadCase cases[] = {
        {"", 0, "not an input script"},
        {"# only a comment\n", 0, "not an input script"},
        {"frame 0.016\n", 1, "not an input script"},
        {"pegfall-input\n", 1, "the header must be"},
        {"pegfall-input one\n", 1, "the header must be"},
        {"pegfall-input 2\n", 1, "version 2 is not supported"},
        {"pegfall-input 1\npegfall-input 1\n", 2, "header line appears twice"},
        {"pegfall-input 1\ntouch down 0 1 1\n", 2, "before the first 'frame' line"},
        {"pegfall-input 1\nframe\n", 2, "'frame' needs exactly one frame time"},
        {"pegfall-input 1\nframe 0.016 0.016\n", 2, "'frame' needs exactly one frame time"},
        {"pegfall-input 1\nframe -0.016\n", 2, "is negative"},
        {"pegfall-input 1\nframe nan\n", 2, "not a finite number"},
        {"pegfall-input 1\nframe inf\n", 2, "not a finite number"},
        {"pegfall-input 1\nframe 1e99\n", 2, "not a finite number"},
        {"pegfall-input 1\nframe 0,016\n", 2, "'0,016' is not a finite number"},
        {"pegfall-input 1\nframe 0.016s\n", 2, "not a finite number"},
        {"pegfall-input 1\nframes 0 0.016\n", 2, "frame count '0'"},
        {"pegfall-input 1\nframes 2000000 0.016\n", 2, "frame count"},
        {"pegfall-input 1\nframes 1000000 0.01\nframes 1 0.01\n", 3, "more than 1000000 frames"},
        {"pegfall-input 1\nframes 3\n", 2, "'frames' needs a count and a frame time"},
        {"pegfall-input 1\nframe 0.016\ntuch down 0 1 1\n", 3, "unknown command 'tuch'"},
        {"pegfall-input 1\nframe 0.016\ntouch\n", 3, "'touch' needs an action"},
        {"pegfall-input 1\nframe 0.016\ntouch press 0 1 1\n", 3, "unknown touch action 'press'"},
        {"pegfall-input 1\nframe 0.016\ntouch down 0 1\n", 3, "needs a finger id, x and y"},
        {"pegfall-input 1\nframe 0.016\ntouch down 0 1 1 1\n", 3, "needs a finger id, x and y"},
        {"pegfall-input 1\nframe 0.016\ntouch down -1 1 1\n", 3, "finger id '-1'"},
        {"pegfall-input 1\nframe 0.016\ntouch down 1024 1 1\n", 3, "finger id '1024'"},
        {"pegfall-input 1\nframe 0.016\ntouch down 0.5 1 1\n", 3, "finger id '0.5'"},
        {"pegfall-input 1\nframe 0.016\ntouch down 0 x 1\n", 3, "x 'x' is not a finite number"},
        {"pegfall-input 1\nframe 0.016\ntouch down 0 1 nan\n", 3, "y 'nan' is not a finite number"},
        {"pegfall-input 1\nframe 0.016\ntouch move 0 1 1\n", 3, "finger 0 is not down"},
        {"pegfall-input 1\nframe 0.016\ntouch down 0 1 1\nframe 0.016\ntouch down 0 1 1\n", 5,
         "finger 0 is already down"},
        {"pegfall-input 1\nframe 0.016\ntouch down 0 1 1\ntouch up 0 1 1\ntouch up 0 1 1\n", 5, "finger 0 is not down"},
        {"pegfall-input 1\nframe 0.016\nmouse click 0 1 1\n", 3, "unknown mouse action 'click'"},
        {"pegfall-input 1\nframe 0.016\nmouse move 1\n", 3, "'mouse move' needs x and y"},
        {"pegfall-input 1\nframe 0.016\nmouse down 5 1 1\n", 3, "mouse button '5'"},
        {"pegfall-input 1\nframe 0.016\nmouse up 0 1 1\n", 3, "mouse button 0 is not down"},
        {"pegfall-input 1\nframe 0.016\nmouse down 1 1 1\nmouse down 1 1 1\n", 4, "mouse button 1 is already down"},
        {"pegfall-input 1\nframe 0.016\nfocus\n", 3, "'focus' needs one word"},
        {"pegfall-input 1\nframe 0.016\nfocus away\n", 3, "'focus' needs one word"},
        {"pegfall-input 1\nframe 0.016\nfocus lost now\n", 3, "'focus' needs one word"},
        {"pegfall-input 1\nframe 0.016\nframe 0.016 a b c d e f g h i\n", 3, "too many words"},
        {"pegfall-input 1\nframe 0.016\x01\n", 2, "control character"},
        {"pegfall-input 1\nframe 0.016\nmeta seed 1\n", 3, "'meta' lines come before the first frame"},
        {"pegfall-input 1\nmeta seed\n", 2, "'meta' needs a key and a value"},
        {"pegfall-input 1\nmeta Seed 1\n", 2, "meta key 'Seed'"},
        {"pegfall-input 1\nmeta seed 1\nmeta seed 2\n", 3, "meta key 'seed' appears twice"},
        {"pegfall-input 1\nscreenshot a.png\n", 2, "before the first 'frame' line"},
        {"pegfall-input 1\nframe 0.016\nscreenshot ../a.png\n", 3, "must be a plain file name"},
        {"pegfall-input 1\nframe 0.016\nscreenshot /tmp/a.png\n", 3, "must be a plain file name"},
        {"pegfall-input 1\nframe 0.016\nscreenshot a.bmp\n", 3, "must be a plain file name"},
        {"pegfall-input 1\nframe 0.016\nscreenshot .png\n", 3, "must be a plain file name"},
        {"pegfall-input 1\nframe 0.016\nscreenshot a.png b.png\n", 3, "'screenshot' needs one file name"},
        {"pegfall-input 1\nframe 0.016\nquit now\n", 3, "'quit' takes no words"},
        {"pegfall-input 1\nframe 0.016\nquit\nframe 0.016\n", 4, "nothing may follow 'quit'"},
    };
    for (const BadCase& c : cases) {
        const auto read = eng::ParseInputScript(c.text);
        EXPECT_FALSE(read.ok) << c.text;
        // The text and the full error go into the failure message because the loop would otherwise
        // not show which case failed.
        EXPECT_EQ(read.error.line, c.line) << c.text << " -> " << read.error.ToString();
        EXPECT_NE(read.error.message.find(c.message), std::string::npos) << c.text << " -> " << read.error.ToString();
        EXPECT_TRUE(read.script.frames.empty());
    }
}

// Meta lines, screenshots inside runs of quiet frames, and quit: written and
// read back to the same script, with the shots on the frames they were on.
TEST(InputScript, MetaScreenshotsAndQuitRoundTrip) {
    const char* text =
        "pegfall-input 1\nmeta seed 0x2a\nmeta build pegfall-0.1\nframes 10 0.016\nscreenshot menu.png\n"
        "frames 5 0.016\nframe 0.016\ntouch down 0 1 2\nscreenshot pressed.png\nscreenshot again.png\n"
        "frame 0.016\ntouch up 0 1 2\nquit\n# comments may follow quit\n";
    const eng::InputScriptReadResult read = eng::ParseInputScript(text);
    ASSERT_TRUE(read.ok) << read.error.ToString();
    const eng::InputScript& script = read.script;
    // 10 + 5 + 1 + 1: runs are stored as single frames, and the meta, screenshot and quit lines
    // add none.
    ASSERT_EQ(script.frames.size(), 17u);
    // This has to be an ASSERT, because the next line dereferences the pointer and Meta gives null
    // for a key that is not there.
    ASSERT_NE(script.Meta("seed"), nullptr);
    EXPECT_EQ(*script.Meta("seed"), "0x2a");
    EXPECT_EQ(script.Meta("board"), nullptr);
    // A shot belongs to the last frame above it, counted from 0 over the expanded runs. The first
    // run is frames 0 to 9, so menu.png is on 9; the second is 10 to 14, so the touch and both of
    // its shots are on 15, in the order written.
    const std::vector<eng::ScriptScreenshot> shots = {{9, "menu.png"}, {15, "pressed.png"}, {15, "again.png"}};
    EXPECT_EQ(script.screenshots, shots);

    // The first fifteen frames are all quiet and share one frame time, but the writer must not
    // fold them into a single run: the screenshot line would then follow frame 14 and menu.png
    // would move there from frame 9.
    const eng::InputScriptReadResult again = eng::ParseInputScript(eng::WriteInputScript(script));
    ASSERT_TRUE(again.ok) << again.error.ToString();
    EXPECT_EQ(again.script, script);

    eng::InputScript edited = script;
    // Setting a key that exists replaces its value. A second entry would make a text that the
    // parser refuses, since a meta key may not appear twice.
    EXPECT_TRUE(edited.SetMeta("seed", "0x2b"));
    EXPECT_EQ(*edited.Meta("seed"), "0x2b");
    // SetMeta turns down what would not read back: a value with a space would become two words on
    // the meta line, and a key may not hold a capital letter. Both refused calls leave the script
    // without a 'board' entry.
    EXPECT_FALSE(edited.SetMeta("board", "two words"));
    EXPECT_FALSE(edited.SetMeta("Board", "x"));
    EXPECT_EQ(edited.Meta("board"), nullptr);
}

TEST(InputScript, ANulByteIsRefusedNotTakenForTheEnd) {
    // The explicit length carries the text past the NUL. Built from the pointer alone, the string
    // would end at 'focus lost', which is a valid script, and the test would check nothing.
    const std::string text("pegfall-input 1\nframe 0.016\nfocus lost\0\nfocus gained\n", 51);
    const auto read = eng::ParseInputScript(text);
    EXPECT_FALSE(read.ok);
    EXPECT_EQ(read.error.line, 3);
    EXPECT_NE(read.error.message.find("control character"), std::string::npos);
}

TEST(InputScript, ErrorTextsNameTheLine) {
    const auto read = eng::ParseInputScript("pegfall-input 1\nframe 0.016\nmouse up 0 1 1\n");
    EXPECT_EQ(read.error.ToString(), "line 3: mouse button 0 is not down");
    EXPECT_EQ((eng::InputScriptError{0, "cannot open"}).ToString(), "cannot open");
}

TEST(InputScript, MangledScriptsNeverCrashAndAreReadOrRefused) {
    // Random byte edits, cuts and line swaps of a valid script: each must
    // either read or be refused with a line inside the text.
    const std::string valid = eng::WriteInputScript(SampleScript());
    // A fixed seed repeats the same edits on each run, so a failure can be reproduced and the
    // count of refusals at the end stays steady.
    eng::Random random(20261223);
    // Mostly bytes that mean something to the parser, such as digits, signs, spaces, comment marks
    // and line ends, so that many edits yield nearly valid lines. The last two are a control
    // character and a byte outside ASCII.
    const std::string alphabet = "0123456789.-e# \t\nabcdefghijklmnopqrstuvwxyz\r\x01\xff";
    int refused = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string text = valid;
        const int edits = 1 + random.Range(0, 4);
        // An erase can leave nothing behind, and an empty text has no position to pick for the
        // next edit.
        for (int e = 0; e < edits && !text.empty(); ++e) {
            // The size is one past the last byte, so this index relies on Range leaving out its
            // upper bound.
            const size_t at = static_cast<size_t>(random.Range(0, static_cast<int>(text.size())));
            switch (random.Range(0, 3)) {
                case 0: text[at] = alphabet[static_cast<size_t>(random.Range(0, static_cast<int>(alphabet.size())))]; break;
                // The count may reach past the end; erase then stops at the end of the string.
                case 1: text.erase(at, static_cast<size_t>(random.Range(1, 12))); break;
                // Inserts up to nine bytes of the valid text at a random place, which can repeat
                // part of a command or split a line in two. substr shortens the piece near the
                // end.
                default: text.insert(at, valid.substr(static_cast<size_t>(random.Range(0, static_cast<int>(valid.size()))), 9)); break;
            }
        }
        const auto read = eng::ParseInputScript(text);
        // One more than the line breaks, to count a last line that has none. This is the highest
        // line number an error may name.
        const int lines = 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
        if (!read.ok) {
            ++refused;
            EXPECT_GE(read.error.line, 0);
            EXPECT_LE(read.error.line, lines);
            EXPECT_FALSE(read.error.message.empty());
        } else {
            // What was read writes and reads back to itself.
            const auto again = eng::ParseInputScript(eng::WriteInputScript(read.script));
            ASSERT_TRUE(again.ok) << again.error.ToString();
            EXPECT_EQ(again.script, read.script);
        }
    }
    // Guards the test itself: if the edits did little harm, or the parser let nearly anything
    // through, the refusal branch would hardly run. Over a third of the 3000 rounds must be
    // refused.
    EXPECT_GT(refused, 1000);
}

TEST(InputScript, SaveAndLoadThroughAFile) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("pegfall-input-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    // Succeeds as well when the folder is already there, for instance after a run that stopped at
    // an ASSERT before the removal at the end.
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "replay.input").string();
    std::string error;
    ASSERT_TRUE(eng::SaveInputScript(path, SampleScript(), &error)) << error;
    // A finished save must leave no '.tmp' file beside the script.
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    const auto read = eng::LoadInputScript(path);
    ASSERT_TRUE(read.ok) << read.error.ToString();
    EXPECT_EQ(read.script, SampleScript());

    const auto missing = eng::LoadInputScript((dir / "absent.input").string());
    EXPECT_FALSE(missing.ok);
    // The file was not opened, so there is no line to blame and the error carries 0.
    EXPECT_EQ(missing.error.line, 0);
    EXPECT_NE(missing.error.message.find("cannot open input script"), std::string::npos);

    // Saving does not create missing parent folders; it fails and gives the reason through the
    // error string.
    EXPECT_FALSE(eng::SaveInputScript((dir / "no" / "such" / "folder.input").string(), SampleScript(), &error));
    EXPECT_NE(error.find("cannot write"), std::string::npos);
    std::filesystem::remove_all(dir);
}

}  // namespace

namespace {

TEST(InputScript, TheDocumentedExampleReads) {
    std::ifstream in(std::string(PEGFALL_SOURCE_DIR) + "/docs/input-script.md");
    // A file that cannot be opened reads as an empty string, so a wrong source folder shows up as
    // the missing heading below.
    const std::string doc((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t heading = doc.find("## Example");
    ASSERT_NE(heading, std::string::npos);
    // Finds a fence with nothing after its three backticks; an opening fence with a language word
    // would not match. The 4 added below skips the backticks and the line break, so the script
    // starts at its first byte.
    const size_t open = doc.find("```\n", heading);
    const size_t close = doc.find("```", open + 4);
    ASSERT_NE(close, std::string::npos);
    const auto read = eng::ParseInputScript(doc.substr(open + 4, close - open - 4));
    ASSERT_TRUE(read.ok) << read.error.ToString();
    // Tied to the example in the document: adding or removing frames there means changing this
    // number too.
    EXPECT_EQ(read.script.frames.size(), 119u);
}

}  // namespace
