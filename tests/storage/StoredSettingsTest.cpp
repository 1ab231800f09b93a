// The stored settings against real files in a temporary folder.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/storage/StoredSettings.h"
#include "support/LockedFolder.h"
#include "support/TempFolder.h"

namespace {

using eng::StoredSettings;
using testing_support::ReadText;
using testing_support::TempFolder;
using testing_support::WriteText;

// Checks a key-value settings store against real files: typed reads and writes, the dirty flag,
// saving, reloading, and what happens to files that cannot be read. Tests usually fill one store,
// call Save, then build a second store on the same folder, because only a fresh load proves what
// reached the disk. Broken content is written straight to the settings path before a store is
// constructed, since loading and setting aside happen in the constructor. Log captures are opened
// just before the call under test, so the lines they hold belong to that call.
class StoredSettingsTest : public ::testing::Test {
protected:
    std::filesystem::path File() const { return folder.path / StoredSettings::defaultFileName; }
    // The first file set aside takes the plain name. When that is taken, later ones carry a
    // number, so callers pass ".1" or ".2" to reach them.
    std::filesystem::path Corrupt(const std::string& suffix = "") const {
        return folder.path / (std::string(StoredSettings::defaultFileName) + ".corrupt" + suffix);
    }
    // Builds the whole warning, both paths included, so tests using it pin the exact wording. A
    // change to the message in the store has to be repeated here.
    std::string ExpectedWarning(const std::string& reason, const std::filesystem::path& aside) const {
        return "Stored settings file " + File().string() + " is unreadable (" + reason + "); it was set aside as " +
               aside.string() + " and defaults are used";
    }

    // GoogleTest builds a new fixture for each test, so each test starts with its own folder and
    // cannot see another's files. Stores local to a test body are destroyed before this member.
    TempFolder folder;
};

// Plain == would call 0.0f and -0.0f equal and so miss a lost sign. Comparing the bits tells them
// apart: 0x00000000 against 0x80000000.
bool SameBits(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }

TEST_F(StoredSettingsTest, AbsentKeysReadAsTheCallersDefault) {
    StoredSettings settings(folder.path);
    struct IntCase {
        const char* key;
        int defaultValue;
    };
    // The defaults 1 and -5 matter here: a getter that ignored its argument and returned zero
    // would still pass the first case.
    for (const IntCase& c : std::vector<IntCase>{{"TutolaunchCount", 0}, {"haptic", 1}, {"Negative", -5}}) {
        EXPECT_FALSE(settings.HasKey(c.key));
        EXPECT_EQ(settings.GetInt(c.key, c.defaultValue), c.defaultValue) << c.key;
    }
    // With no default given, the three getters fall back to 0, 0.0f and the empty string.
    EXPECT_EQ(settings.GetInt("BestScoreToday"), 0);
    EXPECT_EQ(settings.GetFloat("MusicVolume", 1.0f), 1.0f);
    EXPECT_EQ(settings.GetFloat("SFXVolume"), 0.0f);
    EXPECT_EQ(settings.GetString("LastSavedDate", "1/1/0001 12:00:00 AM"), "1/1/0001 12:00:00 AM");
    EXPECT_EQ(settings.GetString("LastSavedDate"), "");
    // Reading absent keys must not insert them, or a later save would write values nobody set.
    EXPECT_FALSE(settings.IsDirty());
}

TEST_F(StoredSettingsTest, EachKindReadsBackAndOtherKindsReadAsDefault) {
    StoredSettings settings(folder.path);
    settings.SetInt("count", 7);
    settings.SetFloat("volume", 0.25f);
    settings.SetString("date", "12/23/2026 2:53:55 PM");

    // The flags name the one getter that may return the stored value. For "count", GetInt gives 7
    // while GetFloat gives -9.5f and GetString gives "none": there is no conversion between kinds,
    // not even from int to float.
    struct Case {
        const char* key;
        bool isInt;
        bool isFloat;
        bool isString;
    };
    const std::vector<Case> cases = {{"count", true, false, false}, {"volume", false, true, false}, {"date", false, false, true}};
    // Read through a fresh store too, so the file keeps each value's kind.
    ASSERT_TRUE(settings.Save());
    StoredSettings reloaded(folder.path);
    // The first pass reads the values held in memory, the second those parsed from the file, and
    // both must follow the same kind rules.
    for (const StoredSettings* store : {&settings, &reloaded}) {
        for (const Case& c : cases) {
            EXPECT_TRUE(store->HasKey(c.key));
            EXPECT_EQ(store->GetInt(c.key, -99), c.isInt ? 7 : -99) << c.key;
            EXPECT_EQ(store->GetFloat(c.key, -9.5f), c.isFloat ? 0.25f : -9.5f) << c.key;
            EXPECT_EQ(store->GetString(c.key, "none"), c.isString ? "12/23/2026 2:53:55 PM" : "none") << c.key;
        }
    }
}

// A key has one value and one kind at a time. After SetString the earlier int is gone, so GetInt
// returns its default 5 rather than the old 1.
TEST_F(StoredSettingsTest, ASetReplacesAValueOfAnotherKind) {
    StoredSettings settings(folder.path);
    settings.SetInt("haptic", 1);
    settings.SetString("haptic", "on");
    EXPECT_EQ(settings.GetInt("haptic", 5), 5);
    EXPECT_EQ(settings.GetString("haptic"), "on");
    settings.SetFloat("haptic", 1.0f);
    EXPECT_EQ(settings.GetString("haptic", "gone"), "gone");
    EXPECT_EQ(settings.GetFloat("haptic"), 1.0f);
}

TEST_F(StoredSettingsTest, ExtremeValuesSurviveAFileRoundTrip) {
    const std::vector<int> ints = {INT_MIN, -1, 0, 1, 770, INT_MAX};
    // These values are easily lost in text: the sign of zero, 0.1f and a third, which have no
    // exact binary form, and the smallest denormal. JSON has no number for infinity or NaN, so
    // those test the store's own way of writing them.
    const std::vector<float> floats = {0.0f,
                                       -0.0f,
                                       0.1f,
                                       1.0f / 3.0f,
                                       std::numeric_limits<float>::denorm_min(),
                                       std::numeric_limits<float>::min(),
                                       std::numeric_limits<float>::max(),
                                       -std::numeric_limits<float>::max(),
                                       std::numeric_limits<float>::infinity(),
                                       -std::numeric_limits<float>::infinity(),
                                       std::numeric_limits<float>::quiet_NaN()};
    // Literals are split after some \x escapes because a hex escape swallows each hex digit that
    // follows: "\x9F" joined to "e" would be read as one longer escape. The NUL string passes its
    // length, 3 + 1 + 6 = 10, since otherwise it would end at "nul".
    const std::vector<std::string> strings = {"", "plain", "quote \" backslash \\ newline \n tab \t",
                                              "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC \xF0\x9F\x98\x80",
                                              std::string("nul\0inside", 10), "12\xE2\x80\xAF" "345"};
    {
        StoredSettings settings(folder.path);
        for (size_t i = 0; i < ints.size(); ++i) settings.SetInt("int" + std::to_string(i), ints[i]);
        for (size_t i = 0; i < floats.size(); ++i) settings.SetFloat("float" + std::to_string(i), floats[i]);
        for (size_t i = 0; i < strings.size(); ++i) settings.SetString("string" + std::to_string(i), strings[i]);
        // The empty string is a valid key and has to survive the file like the others.
        settings.SetInt("", 42);
        ASSERT_TRUE(settings.Save());
    }
    // Opened before the reload, because a rejected file is reported from the constructor. No lines
    // means the file was accepted as written.
    eng::ScopedLogCapture capture;
    StoredSettings reloaded(folder.path);
    EXPECT_TRUE(capture->lines.empty());
    // The fallback 12345 is not among the stored ints, so a key lost from the file shows up as a
    // mismatch instead of passing by chance. The float and string loops use 12345.0f and "?" in
    // the same way.
    for (size_t i = 0; i < ints.size(); ++i) EXPECT_EQ(reloaded.GetInt("int" + std::to_string(i), 12345), ints[i]);
    for (size_t i = 0; i < floats.size(); ++i) {
        const float value = reloaded.GetFloat("float" + std::to_string(i), 12345.0f);
        // NaN has more than one bit pattern; any NaN is the same value here.
        if (std::isnan(floats[i])) {
            EXPECT_TRUE(std::isnan(value));
        } else {
            EXPECT_TRUE(SameBits(value, floats[i])) << "float" << i << ": " << value << " vs " << floats[i];
        }
    }
    for (size_t i = 0; i < strings.size(); ++i) EXPECT_EQ(reloaded.GetString("string" + std::to_string(i), "?"), strings[i]);
    EXPECT_EQ(reloaded.GetInt(""), 42);
}

TEST_F(StoredSettingsTest, InvalidUtf8IsSavedAsReplacementCharacters) {
    {
        StoredSettings settings(folder.path);
        // The byte 0xFF cannot occur in UTF-8. On reload it has become U+FFFD, the three bytes EF
        // BF BD, so the three-byte text comes back as five bytes while its neighbours "a" and "b"
        // are kept.
        settings.SetString("broken", "a\xFF" "b");
        ASSERT_TRUE(settings.Save());
    }
    StoredSettings reloaded(folder.path);
    EXPECT_EQ(reloaded.GetString("broken"), "a\xEF\xBF\xBD" "b");
}

TEST_F(StoredSettingsTest, DeleteKeyAndDeleteAllReachTheFile) {
    {
        StoredSettings settings(folder.path);
        settings.SetInt("keep", 1);
        settings.SetInt("drop", 2);
        settings.SetString("also", "x");
        ASSERT_TRUE(settings.Save());
        // The file already holds "drop" from the save above, so the deletion itself must count as
        // a change; otherwise the next Save would skip writing and the key would return on reload.
        settings.DeleteKey("drop");
        ASSERT_TRUE(settings.Save());
    }
    {
        StoredSettings settings(folder.path);
        EXPECT_TRUE(settings.HasKey("keep"));
        EXPECT_FALSE(settings.HasKey("drop"));
        EXPECT_EQ(settings.GetInt("drop", -1), -1);
        // This store got its keys from the file rather than from setters, so DeleteAll must clear
        // loaded values too. The last store below proves that the emptied state was written.
        settings.DeleteAll();
        EXPECT_FALSE(settings.HasKey("keep"));
        ASSERT_TRUE(settings.Save());
    }
    StoredSettings settings(folder.path);
    EXPECT_FALSE(settings.HasKey("keep"));
    EXPECT_FALSE(settings.HasKey("also"));
}

TEST_F(StoredSettingsTest, OnlyRealChangesMakeTheStoreDirty) {
    StoredSettings settings(folder.path);
    EXPECT_FALSE(settings.IsDirty());
    // A clean store writes nothing, not even an empty file.
    EXPECT_TRUE(settings.Save());
    EXPECT_FALSE(std::filesystem::exists(File()));

    settings.SetInt("BestScoreToday", 770);
    EXPECT_TRUE(settings.IsDirty());
    ASSERT_TRUE(settings.Save());
    EXPECT_FALSE(settings.IsDirty());
    EXPECT_TRUE(std::filesystem::exists(File()));

    // Each change runs on the one shared store, captured by reference, and dirties says whether
    // the store should differ from its last save afterwards.
    struct Step {
        const char* what;
        std::function<void()> change;
        bool dirties;
    };
    // The order matters, as steps build on earlier ones: the float 771.0f replaces the int 771 set
    // by "new int", and "delete a key" needs the MusicVolume stored before it. The zero and NaN
    // steps show that floats are not compared with ==: -0.0f equals 0.0f yet counts as a change,
    // while NaN differs from itself yet does not. Steps that save inside the lambda do so to test
    // only their last call.
    const std::vector<Step> steps = {
        {"same int again", [&] { settings.SetInt("BestScoreToday", 770); }, false},
        {"delete an absent key", [&] { settings.DeleteKey("absent"); }, false},
        {"new int", [&] { settings.SetInt("BestScoreToday", 771); }, true},
        {"float", [&] { settings.SetFloat("MusicVolume", 0.5f); }, true},
        {"same float", [&] { settings.SetFloat("MusicVolume", 0.5f); }, false},
        {"negative zero is another float", [&] { settings.SetFloat("zero", 0.0f); settings.Save(); settings.SetFloat("zero", -0.0f); }, true},
        {"NaN twice", [&] { settings.SetFloat("nan", NAN); settings.Save(); settings.SetFloat("nan", NAN); }, false},
        {"same text", [&] { settings.SetString("s", "a"); settings.Save(); settings.SetString("s", "a"); }, false},
        {"same number as another kind", [&] { settings.SetFloat("BestScoreToday", 771.0f); }, true},
        {"delete a key", [&] { settings.DeleteKey("MusicVolume"); }, true},
        {"delete all", [&] { settings.DeleteAll(); }, true},
        {"delete all of nothing", [&] { settings.DeleteAll(); }, false},
    };
    for (const Step& step : steps) {
        // Clears the flag left by the previous step, so the check below sees this step's effect
        // alone.
        ASSERT_TRUE(settings.Save());
        step.change();
        EXPECT_EQ(settings.IsDirty(), step.dirties) << step.what;
    }
}

// The dirty flag compares memory with the last save, not with the disk. A file removed by someone
// else is therefore not noticed, and Save still reports success.
TEST_F(StoredSettingsTest, SaveOfACleanStoreDoesNoFileWork) {
    StoredSettings settings(folder.path);
    settings.SetInt("a", 1);
    ASSERT_TRUE(settings.Save());
    // Were the clean save to write, the removed file would come back.
    std::filesystem::remove(File());
    EXPECT_TRUE(settings.Save());
    EXPECT_FALSE(std::filesystem::exists(File()));
}

TEST_F(StoredSettingsTest, SavingLeavesNoTemporaryFileBehind) {
    StoredSettings settings(folder.path);
    for (int i = 0; i < 5; ++i) {
        // The value changes on each turn, which keeps the store dirty; with a constant, only the
        // first of the five saves would write.
        settings.SetInt("i", i);
        ASSERT_TRUE(settings.Save());
    }
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path)) names.push_back(entry.path().filename().string());
    // Comparing the full listing catches a leftover under whatever name, not just one expected
    // temporary name.
    EXPECT_EQ(names, std::vector<std::string>{StoredSettings::defaultFileName});
}

TEST_F(StoredSettingsTest, AMissingFileIsAnEmptyStoreWithoutWarning) {
    eng::ScopedLogCapture capture;
    // Two levels of the path are missing, so the later save has to create the parents as well as
    // the last folder.
    StoredSettings settings(folder.path / "not" / "there");
    EXPECT_TRUE(capture->lines.empty());
    EXPECT_FALSE(settings.HasKey("TutolaunchCount"));
    // The folder is made when the first save needs it.
    settings.SetInt("TutolaunchCount", 1);
    ASSERT_TRUE(settings.Save());
    EXPECT_EQ(StoredSettings(folder.path / "not" / "there").GetInt("TutolaunchCount"), 1);
}

TEST_F(StoredSettingsTest, ALeftoverTemporaryFileDoesNotMatter) {
    {
        StoredSettings settings(folder.path);
        settings.SetInt("a", 1);
        ASSERT_TRUE(settings.Save());
    }
    // What a writer killed half-way through a save leaves behind.
    WriteText(folder.path / (std::string(StoredSettings::defaultFileName) + ".tmp"), "{\"version\": 1, \"val");
    eng::ScopedLogCapture capture;
    StoredSettings settings(folder.path);
    EXPECT_TRUE(capture->lines.empty());
    EXPECT_EQ(settings.GetInt("a"), 1);
    // Loading past the leftover is half of the rule; the next save must also succeed with that
    // file still in the folder.
    settings.SetInt("a", 2);
    ASSERT_TRUE(settings.Save());
    EXPECT_EQ(StoredSettings(folder.path).GetInt("a"), 2);
}

TEST_F(StoredSettingsTest, BrokenFilesAreSetAsideAndDefaultsUsed) {
    // An empty reason means that the exact wording is not checked, only where the file went. The
    // content is a std::string because some cases contain NUL bytes.
    struct Case {
        const char* what;
        std::string content;
        std::string reason;
    };
    // A valid file that several cases damage. Its "a" is 5, so a store that kept part of a
    // rejected file would show it in the checks on "a" below.
    const std::string good = R"({"version": 1, "values": {"a": {"kind": "int", "value": 5}}})";
    // Several cases sit just past a limit: 2147483648 is INT_MAX + 1, and 1e300 is valid JSON but
    // far above the largest float, about 3.4e38. The oversized case adds only spaces, which JSON
    // allows after the value, so its size is the sole reason to refuse it.
    const std::vector<Case> cases = {
        {"empty file", "", ""},
        {"not JSON", "BestScoreToday=770", ""},
        {"cut short", good.substr(0, good.size() / 2), ""},
        {"binary junk", std::string("\x00\xFF\xFE{", 4), ""},
        {"a list", "[1, 2, 3]", "it has no version and values"},
        {"no values", R"({"version": 1})", "it has no version and values"},
        {"newer version", R"({"version": 2, "values": {}})", "its version is not 1"},
        {"values not an object", R"({"version": 1, "values": []})", "its values are not an object"},
        {"bare value", R"({"version": 1, "values": {"a": 5}})", "the entry \"a\" needs a kind and a value"},
        {"unknown kind", R"({"version": 1, "values": {"a": {"kind": "bool", "value": true}}})",
         "the entry \"a\" has the unknown kind \"bool\""},
        {"int too large", R"({"version": 1, "values": {"a": {"kind": "int", "value": 2147483648}}})",
         "the entry \"a\" is not a 32-bit integer"},
        {"int with a fraction", R"({"version": 1, "values": {"a": {"kind": "int", "value": 1.5}}})",
         "the entry \"a\" is not a 32-bit integer"},
        {"float as a word", R"({"version": 1, "values": {"a": {"kind": "float", "value": "loud"}}})",
         "the entry \"a\" is not a float"},
        {"float beyond float", R"({"version": 1, "values": {"a": {"kind": "float", "value": 1e300}}})",
         "the entry \"a\" is not a float"},
        {"string as a number", R"({"version": 1, "values": {"a": {"kind": "string", "value": 3}}})",
         "the entry \"a\" is not a string"},
        // The parser would stop at the NUL and take the file for good.
        {"bytes after a NUL", good + std::string("\0{\"junk\": 1}", 12), "it holds a NUL byte"},
        {"larger than the limit", good + std::string(StoredSettings::maxFileBytes, ' '), "it is larger than 16 MiB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Frees the plain name from the previous case; otherwise this case's file would be set
        // aside under a numbered name and the checks on Corrupt() would read the old one.
        std::filesystem::remove(Corrupt());
        WriteText(File(), c.content);

        eng::ScopedLogCapture capture;
        StoredSettings settings(folder.path);
        ASSERT_EQ(capture->lines.size(), 1u);
        EXPECT_EQ(capture->lines[0].level, eng::LogLevel::Warning);
        if (!c.reason.empty()) {
            EXPECT_EQ(capture->lines[0].text, ExpectedWarning(c.reason, Corrupt()));
        } else {
            EXPECT_NE(capture->lines[0].text.find("set aside as " + Corrupt().string()), std::string::npos)
                << capture->lines[0].text;
        }
        // One bad entry or trailing byte rejects the whole file, so nothing from it is kept, even
        // where the text holds a well-formed "a".
        EXPECT_FALSE(settings.HasKey("a"));
        EXPECT_EQ(settings.GetInt("a", 9), 9);
        // The file is moved, not copied: its old place is empty and its bytes are unchanged under
        // the new name.
        EXPECT_FALSE(std::filesystem::exists(File()));
        EXPECT_EQ(ReadText(Corrupt()), c.content);
    }
}

TEST_F(StoredSettingsTest, ASetAsideFileIsNeverOverwritten) {
    WriteText(File(), "first broken file");
    StoredSettings first(folder.path);
    first.SetInt("BestScoreAllTime", 900);
    // Saving works at once because loading has already moved the broken file away, leaving the
    // path free for a new one.
    ASSERT_TRUE(first.Save());
    EXPECT_EQ(ReadText(Corrupt()), "first broken file");

    WriteText(File(), "second broken file");
    // Constructing the store is what moves the file. The plain name is taken by now, so this one
    // goes to ".1" and the third store's goes to ".2".
    StoredSettings second(folder.path);
    WriteText(File(), "[]");
    eng::ScopedLogCapture capture;
    StoredSettings third(folder.path);
    EXPECT_TRUE(capture->Contains(ExpectedWarning("it has no version and values", Corrupt(".2"))));

    EXPECT_EQ(ReadText(Corrupt()), "first broken file");
    EXPECT_EQ(ReadText(Corrupt(".1")), "second broken file");
    EXPECT_EQ(ReadText(Corrupt(".2")), "[]");
}

TEST_F(StoredSettingsTest, AnUnreadableFileIsSetAside) {
    // A folder where the file should be: it is not read at all.
    std::filesystem::create_directory(File());
    eng::ScopedLogCapture capture;
    StoredSettings settings(folder.path);
    EXPECT_TRUE(capture->Contains(ExpectedWarning("it is a folder, not a file", Corrupt()), eng::LogLevel::Warning));
    EXPECT_TRUE(std::filesystem::is_directory(Corrupt()));
    // The folder was moved out of the way, so an ordinary file can now be written at that path.
    settings.SetInt("a", 1);
    EXPECT_TRUE(settings.Save());
}

TEST_F(StoredSettingsTest, AFileThatCannotBeSetAsideIsNeverSavedOver) {
    WriteText(File(), "not settings");
    testing_support::LockedFolder lock(folder.path);
    // Without a working lock the file could be set aside as usual, and the checks below would fail
    // for a reason unrelated to the store.
    if (!lock.locked) GTEST_SKIP() << "this file system cannot lock the folder";

    eng::ScopedLogCapture capture;
    StoredSettings settings(folder.path);
    ASSERT_EQ(capture->lines.size(), 1u);
    EXPECT_EQ(capture->lines[0].level, eng::LogLevel::Warning);
    EXPECT_NE(capture->lines[0].text.find("could not be set aside"), std::string::npos) << capture->lines[0].text;
    EXPECT_NE(capture->lines[0].text.find("nothing is saved over it"), std::string::npos) << capture->lines[0].text;
    // The store stays usable in memory with defaults even though its file is stuck in place.
    EXPECT_EQ(settings.GetInt("a", 4), 4);

    capture->Clear();
    settings.SetInt("a", 1);
    EXPECT_FALSE(settings.Save());
    // Staying dirty is what lets the later Save write "a" without it being set again.
    EXPECT_TRUE(settings.IsDirty());
    EXPECT_TRUE(capture->Contains("Stored settings were not saved: the unreadable file " + File().string() +
                                      " could not be set aside",
                                  eng::LogLevel::Error));
    EXPECT_EQ(ReadText(File()), "not settings");

    // Once the folder allows it, the next save sets the file aside first.
    lock.Unlock();
    // Drops the earlier error, so the count below covers only the retry, which should log the one
    // warning about setting the file aside.
    capture->Clear();
    EXPECT_TRUE(settings.Save());
    ASSERT_EQ(capture->lines.size(), 1u);
    EXPECT_EQ(capture->lines[0].level, eng::LogLevel::Warning);
    EXPECT_NE(capture->lines[0].text.find("; it was set aside as " + Corrupt().string() + " and defaults are used"), std::string::npos)
        << capture->lines[0].text;
    EXPECT_EQ(ReadText(Corrupt()), "not settings");
    EXPECT_EQ(StoredSettings(folder.path).GetInt("a"), 1);
}

TEST_F(StoredSettingsTest, AFailedSaveIsLoggedAndStaysDirty) {
    // The data folder's place is taken by a plain file.
    const std::filesystem::path blocked = folder.path / "blocked";
    WriteText(blocked, "not a folder");
    // No folder can be created where a plain file stands, so the save has to fail. The capture
    // starts after this line, which keeps anything logged while loading out of the count.
    StoredSettings settings(blocked);
    settings.SetInt("a", 1);

    eng::ScopedLogCapture capture;
    EXPECT_FALSE(settings.Save());
    EXPECT_TRUE(settings.IsDirty());
    ASSERT_EQ(capture->lines.size(), 1u);
    EXPECT_EQ(capture->lines[0].level, eng::LogLevel::Error);
    // A result of 0 from rfind with position 0 means the text starts with this prefix. The
    // remainder is left unchecked and is printed if the test fails.
    EXPECT_EQ(capture->lines[0].text.rfind("Stored settings could not be saved to " + (blocked / "settings.json").string(), 0), 0u)
        << capture->lines[0].text;
    EXPECT_EQ(ReadText(blocked), "not a folder");
}

TEST_F(StoredSettingsTest, TheFileNameCanBeChosen) {
    StoredSettings settings(folder.path, "other.json");
    EXPECT_EQ(settings.FilePath(), folder.path / "other.json");
    settings.SetString("k", "v");
    ASSERT_TRUE(settings.Save());
    EXPECT_TRUE(std::filesystem::exists(folder.path / "other.json"));
    // A store on the same folder with the default name reads a different file, so the two do not
    // share keys.
    EXPECT_FALSE(StoredSettings(folder.path).HasKey("k"));
}

}  // namespace
