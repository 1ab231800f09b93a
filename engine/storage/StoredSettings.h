#pragma once
// The persistent key-value store: integer, float and string values under
// text keys, kept in one JSON file in the data folder.
//
// Reads never fail: an absent key, or a key holding another kind of value,
// reads as the default the caller gives. Writes change memory only and mark
// the store dirty; Save() writes the file, and does nothing while the store
// is clean. The engine calls Save() when the application loses focus, on a
// scene change and on quit, so a value set without an explicit save still
// reaches the disk.
//
// Saving replaces the file atomically: the new content goes to a temporary
// file in the same folder, is flushed to the disk, renamed over the old file,
// and the folder is flushed too. A reader therefore finds either the old or
// the new content, whenever the writer dies.
//
// A file that cannot be read or understood is logged as a warning and renamed
// to "<name>.corrupt" (or "<name>.corrupt.1", ".2" ... when that exists), and
// the store starts empty: nothing crashes and nothing is overwritten unseen.
//
// The file keeps the kind of every value:
//   {"version": 1, "values": {"BestScoreToday": {"kind": "int", "value": 770}}}
// Floats that JSON cannot hold are written as the strings "NaN", "Infinity"
// and "-Infinity". Strings are UTF-8; an invalid sequence is saved as U+FFFD.
//
// Main thread only; nothing is locked.

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace eng {

class StoredSettings {
public:
    static constexpr const char* defaultFileName = "settings.json";
    static constexpr int formatVersion = 1;

    // Opens the store kept in folder/fileName and loads it at once.
    explicit StoredSettings(std::filesystem::path folder, std::string fileName = defaultFileName);

    int GetInt(std::string_view key, int defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;

    // A set replaces whatever the key held, of any kind. Setting the value a
    // key already holds leaves the store clean.
    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);

    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Writes the file when something changed since the last save or load.
    // Returns false, with an error logged, when the file cannot be written;
    // the store then stays dirty so a later save tries again.
    bool Save();
    bool IsDirty() const { return dirty; }

    const std::filesystem::path& FilePath() const { return filePath; }

private:
    using Value = std::variant<int, float, std::string>;

    void Load();
    void Put(std::string_view key, Value value);
    // Renames an unreadable file out of the way and logs why.
    void SetAside(const std::string& reason);
    std::string Serialise() const;

    std::filesystem::path folder;
    std::filesystem::path filePath;
    std::map<std::string, Value, std::less<>> values;
    bool dirty = false;
};

}  // namespace eng
