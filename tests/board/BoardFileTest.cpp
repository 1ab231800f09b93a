// The board reader: valid files read whole, and a table of broken files each
// refused with its own place and problem. The fuzz corpus and every crash the
// fuzzer ever found are replayed here under the ordinary compiler.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "fuzz/BoardInputCheck.h"
#include "game/GameScripts/BoardFile.h"
#include "support/TempFolder.h"

namespace {

using pegfall::BoardGroup;
using pegfall::BoardLoadResult;
using pegfall::BoardObstacle;
using pegfall::ParseBoard;

// A valid board to break one field at a time.
std::string Board(const std::string& pegs, const std::string& rest = "") {
    // The rest goes in right after the peg list, so it must bring its own leading comma, as in `,
    // "colour": 1`. The text before the pegs is 38 characters long and the columns expected in the
    // table of broken files count on it: changing the name or the spacing here moves them.
    return R"({"format": 1, "name": "Test", "pegs": )" + pegs + rest + "}";
}

// One file uses each kind of piece, with some optional fields given and others left out, so that
// both what is read and what stays unset can be checked. The groups are nested to show that a
// child's content is read by the same rules as the board's.
TEST(BoardFile, ReadsEveryPieceWithItsSettings) {
    const BoardLoadResult result = ParseBoard(R"({
      "format": 1, "name": "Pieces",
      "pegs": [{"position": [-1, 1.5]},
               {"position": [1, 1.5], "special": true, "pointValue": 50, "normalColor": "#3366ff", "hitColor": "#33FF6680"}],
      "obstacles": [{"shape": "box", "position": [0, -1], "size": [1.2, 0.15], "angle": 20},
                    {"shape": "circle", "position": [1.2, 0], "radius": 0.3, "color": "#FFFFFF"}],
      "groups": [{"type": "rotating", "position": [0, 0.5], "angle": 45,
                  "settings": {"rotationStyle": "Interval", "rotateMode": "Fast", "intervalEase": "OutBack"},
                  "pegs": [{"position": [0.6, 0]}],
                  "groups": [{"type": "moving", "position": [0, 0],
                              "settings": {"movementAxis": "Vertical", "minPosition": -0.5, "startFrom": "Center"},
                              "pegs": [{"position": [0, 0.2]}]}]}]
    })", "pieces.json");
    // The streamed message is evaluated only when the check fails, so the error is dereferenced
    // only if there is no board.
    ASSERT_TRUE(result.board) << result.error->ToString();
    const pegfall::BoardDefinition& board = *result.board;
    EXPECT_EQ(board.name, "Pieces");
    ASSERT_EQ(board.content.pegs.size(), 2u);
    EXPECT_FALSE(board.content.pegs[0].special);
    // A point value left out stays an empty optional, which differs from a given 0; special has no
    // such third state and reads as false.
    EXPECT_FALSE(board.content.pegs[0].pointValue);
    EXPECT_TRUE(board.content.pegs[1].special);
    EXPECT_EQ(*board.content.pegs[1].pointValue, 50);
    // Each pair of hex digits is one channel divided by 255: 0x33 is 51, so red is 0.2. This
    // colour is written in lower case and the hit colour in upper case, and both are accepted.
    EXPECT_FLOAT_EQ(board.content.pegs[1].normalColor->r, 0x33 / 255.0f);
    EXPECT_FLOAT_EQ(board.content.pegs[1].normalColor->b, 1.0f);
    // With eight digits the last pair is alpha: 0x80 is 128, about 0.502.
    EXPECT_FLOAT_EQ(board.content.pegs[1].hitColor->a, 0x80 / 255.0f);
    ASSERT_EQ(board.content.obstacles.size(), 2u);
    EXPECT_EQ(board.content.obstacles[0].shape, BoardObstacle::Shape::Box);
    EXPECT_FLOAT_EQ(board.content.obstacles[0].size.y, 0.15f);
    EXPECT_FLOAT_EQ(board.content.obstacles[0].angle, 20.0f);
    EXPECT_EQ(board.content.obstacles[1].shape, BoardObstacle::Shape::Circle);
    EXPECT_FLOAT_EQ(board.content.obstacles[1].radius, 0.3f);
    ASSERT_EQ(board.content.groups.size(), 1u);
    const BoardGroup& rotating = board.content.groups[0];
    EXPECT_EQ(rotating.kind, BoardGroup::Kind::Rotating);
    // Names in the file become the numbers of the element's settings, here "Interval" to 2 and,
    // below, "Fast" to 0. Renumbering those settings without the reader's tables would make old
    // files mean something else.
    EXPECT_EQ(*rotating.rotating.rotationStyle, 2);
    EXPECT_EQ(*rotating.rotating.rotateMode, 0);
    EXPECT_EQ(*rotating.rotating.intervalEase, eng::Ease::OutBack);
    // Settings the file leaves out keep the element's own defaults.
    EXPECT_FALSE(rotating.rotating.rotationSpeed);
    // The inner group belongs to the rotating group's content and not to the board's own list,
    // which holds a single group. The at() call throws if the child was lost, where an index would
    // read past the end.
    const BoardGroup& moving = rotating.content.groups.at(0);
    EXPECT_EQ(moving.kind, BoardGroup::Kind::Moving);
    EXPECT_EQ(*moving.moving.movementAxis, 1);
    EXPECT_EQ(*moving.moving.startFrom, 2);
    EXPECT_FALSE(moving.moving.maxPosition);
    // The count goes down through the groups: two pegs on the board, one in the rotating group and
    // one in the moving group inside it.
    EXPECT_EQ(pegfall::CountPegs(board.content), 4);
    EXPECT_TRUE(result.warnings.empty());
}

// A rotating group that stands still is odd but playable, so the board is still returned. Only a
// speed above 0 but below 0.1 is an error, as the table of broken files shows with 1e-30.
TEST(BoardFile, RotationSpeedOfZeroOrBelowIsAcceptedWithAWarning) {
    for (const char* speed : {"0", "-30"}) {
        // The speed is spliced in as JSON text. The closing piece ends the settings, the group and
        // the groups array, and Board adds the brace that ends the file.
        const BoardLoadResult result = ParseBoard(
            Board(R"([{"position": [0, 0]}])", R"(, "groups": [{"type": "rotating", "position": [0, 0],
                "settings": {"rotationSpeed": )" + std::string(speed) + "}}]"),
            "still.json");
        ASSERT_TRUE(result.board) << result.error->ToString();
        ASSERT_EQ(result.warnings.size(), 1u) << speed;
        EXPECT_EQ(result.warnings[0].file, "still.json");
        // A warning names its place in the same way as an error, down to the field.
        EXPECT_EQ(result.warnings[0].place, "/groups/0/settings/rotationSpeed");
        EXPECT_NE(result.warnings[0].problem.find("does not turn"), std::string::npos);
    }
}

// One row of the table: a file with a single intended fault, and where and how the reader must
// report it.
struct Broken {
    const char* label;
    // A std::string and not a C string, because some rows hold a NUL byte that would otherwise end
    // the text early.
    std::string text;
    // Compared whole. It is a JSON pointer with indices from 0, where a slash inside a key is
    // written ~1 and a tilde ~0, so the key a/b~c gives /a~1b~0c. Empty means the top level. Text
    // that cannot be parsed has no pointer and gets a line and column counted from 1.
    std::string place;
    // A part of the problem's text.
    std::string problem;
};

// Builds a board with `depth` moving groups, each inside the one before. The single peg at the top
// keeps the board from being refused for having no pegs, since the groups hold none.
std::string Nested(int depth) {
    std::string text = R"({"format": 1, "name": "Deep", "pegs": [{"position": [0, 0]}], "groups": )";
    // Each round ends on an open "groups" key that waits for its value. The next round supplies
    // it, and after the last round the empty array does, so a depth of 0 is also valid JSON.
    for (int i = 0; i < depth; ++i) text += R"([{"type": "moving", "position": [0, 0], "groups": )";
    text += "[]";
    // Closes one object and one array for each round above; the last brace, added on return,
    // closes the board.
    for (int i = 0; i < depth; ++i) text += "}]";
    return text + "}";
}

// All the pegs share one position, so this relies on the reader not refusing duplicates. At about
// 21 bytes a peg, 1001 of them stay far below the size limit, and the peg limit is what answers.
std::string ManyPegs(int count) {
    std::string pegs = "[";
    // The comma goes before each peg but the first, since JSON allows none after the last.
    for (int i = 0; i < count; ++i) pegs += std::string(i ? "," : "") + R"({"position": [0, 0]})";
    return Board(pegs + "]");
}

// The rows run from text that is not JSON, through wrong fields and values, to the limits on
// depth, count and size. A new rule in the reader needs a row here, with the exact place and a
// telling part of its message.
TEST(BoardFile, BrokenFilesAreRefusedWithTheirPlaceAndProblem) {
    // A valid peg list for rows whose fault lies elsewhere. It is 22 characters long, so a whole
    // Board(peg) takes 61, and the stray bracket after it and a space is at column 63.
    const std::string peg = R"([{"position": [0, 0]}])";
    // Some rows also fix the order of the checks, as they break more than one rule. The padded
    // file has an unknown field but must be refused for its size, and the hundred brackets sit
    // under an unknown field but must be refused for their depth. The repeated format comes before
    // the missing name and pegs, and a newer format before the empty peg list. In ManyPegs(1001)
    // the place is /pegs/1000, the first peg past the limit when counting from 0.
    const Broken table[] = {
        {"not JSON at all", "this is not a board", "line 1, column 2", "not valid JSON"},
        {"empty file", "", "line 1, column 1", "not valid JSON"},
        {"cut short", "{\"format\": 1,\n \"name\": \"x\",\n \"pegs\": [", "line 3, column 11", "not valid JSON"},
        {"trailing garbage", Board(peg) + " ]", "line 1, column 63", "not valid JSON"},
        {"invalid UTF-8 in a string", "{\"format\": 1, \"name\": \"\xff\"}", "line 1, column 24", "not valid JSON"},
        {"number too large for JSON", Board(R"([{"position": [0, 1e400]}])"), "line 1, column 61", "not valid JSON"},
        {"field given twice", Board(R"([{"position": [0, 0]}, {"position": [0, 1], "special": true, "position": [1, 1]}])"),
         "/pegs/1/position", "the field \"position\" is given twice"},
        {"top-level field given twice", R"({"format": 1, "format": 1})", "/format", "is given twice"},
        {"top level not an object", "[1, 2]", "", "expected an object, found an array"},
        {"missing format", R"({"name": "x", "pegs": []})", "", "missing field \"format\""},
        {"newer format", R"({"format": 2, "name": "x", "pegs": []})", "/format", "format version 2 is not supported"},
        {"format as text", R"({"format": "1", "name": "x"})", "/format", "expected a whole number, found a string"},
        {"missing name", R"({"format": 1, "pegs": []})", "", "missing field \"name\""},
        {"empty name", R"({"format": 1, "name": "", "pegs": []})", "/name", "the name is empty"},
        {"control character in name", R"({"format": 1, "name": "a\u0007b", "pegs": []})", "/name", "control character"},
        {"name too long", R"({"format": 1, "name": ")" + std::string(65, 'n') + R"(", "pegs": []})", "/name",
         "longer than 64"},
        {"unknown top-level field", Board(peg, R"(, "colour": 1)"), "/colour", "unknown field \"colour\""},
        {"no pegs at all", Board("[]"), "", "the board has no pegs"},
        {"pegs not an array", Board("{}"), "/pegs", "expected an array, found an object"},
        {"peg not an object", Board("[3]"), "/pegs/0", "expected an object, found a number"},
        {"peg field misspelt", Board(R"([{"positon": [0, 0]}])"), "/pegs/0/positon", "unknown field \"positon\""},
        {"peg without position", Board(R"([{"special": true}])"), "/pegs/0", "missing field \"position\""},
        {"position of three", Board(R"([{"position": [0, 0, 0]}])"), "/pegs/0/position",
         "expected an array of 2 numbers [x, y], found an array of 3"},
        {"position as text", Board(R"([{"position": ["0", 0]}])"), "/pegs/0/position/0", "expected a number, found a string"},
        {"position far away", Board(R"([{"position": [0, 0]}, {"position": [0, 20.5]}])"), "/pegs/1/position/1",
         "20.5 is out of range (allowed: -20 to 20)"},
        {"special as a number", Board(R"([{"position": [0, 0], "special": 1}])"), "/pegs/0/special",
         "expected true or false, found a number"},
        {"point value with a fraction", Board(R"([{"position": [0, 0], "pointValue": 10.5}])"), "/pegs/0/pointValue",
         "expected a whole number, found a number with a fraction"},
        {"negative point value", Board(R"([{"position": [0, 0], "pointValue": -1}])"), "/pegs/0/pointValue",
         "-1 is out of range (allowed: 0 to 1000000)"},
        {"huge point value", Board(R"([{"position": [0, 0], "pointValue": 18446744073709551615}])"),
         "/pegs/0/pointValue", "18446744073709551615 is out of range"},
        {"colour without hash", Board(R"([{"position": [0, 0], "normalColor": "3366FF"}])"), "/pegs/0/normalColor",
         "\"3366FF\" is not a colour"},
        {"colour with a bad digit", Board(R"([{"position": [0, 0], "hitColor": "#33GG00"}])"), "/pegs/0/hitColor",
         "\"#33GG00\" is not a colour"},
        {"colour as an array", Board(R"([{"position": [0, 0], "hitColor": [1, 0, 0]}])"), "/pegs/0/hitColor",
         "expected a colour"},
        {"obstacle without shape", Board(peg, R"(, "obstacles": [{"position": [0, 0]}])"), "/obstacles/0",
         "missing field \"shape\""},
        {"obstacle of unknown shape", Board(peg, R"(, "obstacles": [{"shape": "star", "position": [0, 0]}])"),
         "/obstacles/0/shape", "\"star\" is not one of: box circle"},
        {"box without size", Board(peg, R"(, "obstacles": [{"shape": "box", "position": [0, 0]}])"), "/obstacles/0",
         "missing field \"size\""},
        {"box of zero width", Board(peg, R"(, "obstacles": [{"shape": "box", "position": [0, 0], "size": [0, 1]}])"),
         "/obstacles/0/size/0", "it must be above 0"},
        {"circle with a size", Board(peg, R"(, "obstacles": [{"shape": "circle", "position": [0, 0], "size": [1, 1]}])"),
         "/obstacles/0/size", "unknown field \"size\""},
        {"circle of negative radius",
         Board(peg, R"(, "obstacles": [{"shape": "circle", "position": [0, 0], "radius": -0.1}])"), "/obstacles/0/radius",
         "-0.1 is out of range"},
        {"angle out of range", Board(peg, R"(, "obstacles": [{"shape": "circle", "position": [0, 0], "radius": 1, "angle": 1e6}])"),
         "/obstacles/0/angle", "out of range"},
        {"group without type", Board(peg, R"(, "groups": [{"position": [0, 0]}])"), "/groups/0", "missing field \"type\""},
        {"group of unknown type", Board(peg, R"(, "groups": [{"type": "spinning", "position": [0, 0]}])"),
         "/groups/0/type", "\"spinning\" is not one of: moving rotating"},
        {"moving setting of a rotating group",
         Board(peg, R"(, "groups": [{"type": "rotating", "position": [0, 0], "settings": {"movementAxis": "Vertical"}}])"),
         "/groups/0/settings/movementAxis", "unknown field \"movementAxis\""},
        {"unknown axis", Board(peg, R"(, "groups": [{"type": "moving", "position": [0, 0], "settings": {"movementAxis": "Diagonal"}}])"),
         "/groups/0/settings/movementAxis", "\"Diagonal\" is not one of: Horizontal Vertical"},
        {"unknown ease", Board(peg, R"(, "groups": [{"type": "moving", "position": [0, 0], "settings": {"movementEase": "Wobbly"}}])"),
         "/groups/0/settings/movementEase", "\"Wobbly\" is not the name of an ease"},
        {"zero duration", Board(peg, R"(, "groups": [{"type": "moving", "position": [0, 0], "settings": {"movementDuration": 0}}])"),
         "/groups/0/settings/movementDuration", "a duration is at least 0.05 s"},
        // Positive but tiny: each frame would cross countless loops.
        {"movement duration below the floor",
         Board(peg, R"(, "groups": [{"type": "moving", "position": [0, 0], "settings": {"movementDuration": 1e-30}}])"),
         "/groups/0/settings/movementDuration", "a duration is at least 0.05 s, at most 600 s"},
        {"moving interval below the floor",
         Board(peg, R"(, "groups": [{"type": "moving", "position": [0, 0], "settings": {"intervalDuration": 0.04}}])"),
         "/groups/0/settings/intervalDuration", "a duration is at least 0.05 s"},
        {"swing below the floor",
         Board(peg, R"(, "groups": [{"type": "rotating", "position": [0, 0], "settings": {"swingDuration": 1e-30}}])"),
         "/groups/0/settings/swingDuration", "a duration is at least 0.05 s"},
        {"rotating interval below the floor",
         Board(peg, R"(, "groups": [{"type": "rotating", "position": [0, 0], "settings": {"intervalDuration": 0.001}}])"),
         "/groups/0/settings/intervalDuration", "a duration is at least 0.05 s"},
        {"rotation speed below the floor",
         Board(peg, R"(, "groups": [{"type": "rotating", "position": [0, 0], "settings": {"rotationSpeed": 1e-30}}])"),
         "/groups/0/settings/rotationSpeed", "a speed above 0 is at least 0.1°/s"},
        {"negative hold", Board(peg, R"(, "groups": [{"type": "rotating", "position": [0, 0], "settings": {"intervalDelay": -1}}])"),
         "/groups/0/settings/intervalDelay", "-1 is out of range"},
        {"bounds the wrong way round",
         Board(peg, R"(, "groups": [{"type": "moving", "position": [0, 0], "settings": {"minPosition": 1, "maxPosition": -1}}])"),
         "/groups/0/settings/minPosition", "minPosition 1 is above maxPosition -1"},
        {"rotation axis of two", Board(peg, R"(, "groups": [{"type": "rotating", "position": [0, 0], "settings": {"rotationAxis": [0, 1]}}])"),
         "/groups/0/settings/rotationAxis", "expected an array of 3 numbers"},
        {"rotation speed as text", Board(peg, R"(, "groups": [{"type": "rotating", "position": [0, 0], "settings": {"rotationSpeed": "fast"}}])"),
         "/groups/0/settings/rotationSpeed", "expected a number, found a string"},
        {"broken peg deep inside groups",
         Board(peg, R"(, "groups": [{"type": "rotating", "position": [0, 0], "groups": [{"type": "moving", "position": [0, 0], "pegs": [{"position": [0, null]}]}]}])"),
         "/groups/0/groups/0/pegs/0/position/1", "expected a number, found null"},
        {"key with pointer characters", Board(peg, R"(, "a/b~c": 1)"), "/a~1b~0c", "unknown field \"a/b~c\""},
        {"groups nested too deep", Nested(9), "/groups/0/groups/0/groups/0/groups/0/groups/0/groups/0/groups/0/groups/0/groups/0",
         "nested deeper than 8"},
        {"nested far too deep", Board(peg, R"(, "x": )" + std::string(100, '[') + std::string(100, ']')),
         "/x/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0",
         "deeper than 64 levels"},
        {"too many pegs", ManyPegs(1001), "/pegs/1000", "at most 1000 pegs"},
        {"larger than a megabyte", Board(peg, ", \"pad\": \"" + std::string(1 << 20, ' ') + "\""), "",
         "larger than 1048576 bytes"},
        // The JSON parser ends the text at a NUL: what follows must not pass unread.
        {"bytes after a NUL", "{\"format\": 1}" + std::string("\0 junk", 6), "line 1, column 14", "a NUL byte"},
        {"a NUL inside the value", std::string("{\"format\": 1,\0 \"name\": \"x\"}", 27), "line 1, column 14",
         "a NUL byte"},
    };
    for (const Broken& broken : table) {
        // Adds the row's label to a failure, which would otherwise show only the line in this
        // loop.
        SCOPED_TRACE(broken.label);
        const BoardLoadResult result = ParseBoard(broken.text, "broken.json");
        // A refused file gives an error and no board, never a partial one. Both checks are ASSERTs
        // because the lines after them dereference the error; a failure here also ends the test
        // before the remaining rows.
        ASSERT_FALSE(result.board);
        ASSERT_TRUE(result.error);
        EXPECT_EQ(result.error->file, "broken.json");
        EXPECT_EQ(result.error->place, broken.place);
        // Only part of the wording is compared, so a message can be extended without touching the
        // table, while the place above has to match exactly.
        EXPECT_NE(result.error->problem.find(broken.problem), std::string::npos) << result.error->problem;
        // The error stands alone: a refused file reports no warnings beside it.
        EXPECT_TRUE(result.warnings.empty());
    }
}

// The other side of the limit: eight groups deep is read, and the table has nine deep refused at
// the ninth. Together they catch a limit that is off by one in either direction.
TEST(BoardFile, NestingUpToTheLimitIsRead) {
    const BoardLoadResult result = ParseBoard(Nested(8), "deep.json");
    EXPECT_TRUE(result.board) << result.error->ToString();
}

TEST(BoardFile, ProblemNamesFilePlaceAndProblem) {
    // An empty place is spelled out in words, since a bare "at" followed by nothing would tell the
    // reader of the message little.
    const pegfall::BoardProblem atTop{"a.json", "", "missing field \"name\""};
    EXPECT_EQ(atTop.ToString(), "a.json, at the top level: missing field \"name\"");
    const pegfall::BoardProblem inside{"b.json", "/pegs/0", "x"};
    EXPECT_EQ(inside.ToString(), "b.json, at /pegs/0: x");
}

TEST(BoardFile, FilesAreReadFromDisk) {
    testing_support::TempFolder folder;
    const std::filesystem::path good = folder.path / "good.json";
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the file is loaded.
    std::ofstream(good) << Board(R"([{"position": [0, 0]}])");
    const BoardLoadResult read = pegfall::LoadBoardFile(good);
    ASSERT_TRUE(read.board);
    EXPECT_EQ(read.board->name, "Test");

    const BoardLoadResult missing = pegfall::LoadBoardFile(folder.path / "missing.json");
    ASSERT_TRUE(missing.error);
    // The error carries the file's name without its folder, so messages do not depend on where the
    // boards are kept.
    EXPECT_EQ(missing.error->file, "missing.json");
    EXPECT_EQ(missing.error->problem, "the file does not exist");

    // A folder is not a board file.
    const BoardLoadResult folderRead = pegfall::LoadBoardFile(folder.path);
    // This path exists, so a check for existence alone would let it through. Only the presence of
    // an error is required, not its wording.
    EXPECT_TRUE(folderRead.error);
}

// Every input the fuzzer started from or ever crashed on keeps the reader's
// properties (the check aborts the test program otherwise).
TEST(BoardFile, FuzzCorpusAndCrashesKeepTheReadersProperties) {
    // Counts what was checked, so that folders without inputs fail the test instead of passing it
    // with nothing done.
    int inputs = 0;
    for (const char* folder : {"/fuzz/corpus/boards", "/fuzz/crashes/boards"}) {
        // Throws if the folder is missing, and does not go into subfolders. The .gitkeep file,
        // which holds a folder's place when it has no inputs, is skipped as it is not one itself.
        for (const auto& entry : std::filesystem::directory_iterator(std::string(PEGFALL_SOURCE_DIR) + folder)) {
            if (!entry.is_regular_file() || entry.path().filename() == ".gitkeep") continue;
            // Binary mode hands over the bytes unchanged, because line ends and stray bytes can be
            // the very thing an input is about.
            std::ifstream in(entry.path(), std::ios::binary);
            // A new stream for each file: inserting an empty file sets its fail bit, which would
            // make a shared stream ignore the files after it.
            std::stringstream text;
            text << in.rdbuf();
            SCOPED_TRACE(entry.path().string());
            board_fuzz::CheckInput(text.str());
            ++inputs;
        }
    }
    EXPECT_GT(inputs, 0);
}

}  // namespace

namespace {

// The example of docs/boards.md is a board the game reads.
TEST(BoardFile, TheDocumentedExampleIsABoard) {
    std::ifstream in(std::string(PEGFALL_SOURCE_DIR) + "/docs/boards.md");
    std::stringstream text;
    text << in.rdbuf();
    const std::string doc = text.str();
    const std::size_t start = doc.find("```json\n");
    // A document that could not be opened gives an empty text, so that case stops here too, before
    // the position is used.
    ASSERT_NE(start, std::string::npos);
    // The opening fence with its line end is 8 characters long. The search starts after it, or it
    // would find the opening fence again.
    const std::size_t end = doc.find("```", start + 8);
    const pegfall::BoardLoadResult result = pegfall::ParseBoard(doc.substr(start + 8, end - start - 8), "boards.md");
    ASSERT_TRUE(result.board) << result.error->ToString();
    // Name and peg count tie the test to this example, the first json block of the document: if
    // the example changes, or another block is put before it, these two lines must follow.
    EXPECT_EQ(result.board->name, "Little Mill");
    EXPECT_EQ(pegfall::CountPegs(result.board->content), 5);
}

}  // namespace
