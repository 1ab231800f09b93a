#pragma once
// The persistent key-value store: integer, float and string values under
// text keys, kept in one JSON file in the data folder.
//
// Reads never fail: an absent key, or a key holding another kind of value,
// reads as the default the caller gives. Writes change memory only and mark
// the store dirty; Save() writes the file, and does nothing while the store
// is clean.
//
// The engine's store is a service: StoredSettings::Of(engine) finds it, and
// StoredSettings::Install(engine, folder) puts one in a chosen folder (the
// program does this with the --data-dir folder; tests with a temporary one).
// Without an Install, the first Of() opens the store in the default data
// folder (PEGFALL_DATA_DIR, else the user's data folder; see DataFolder.h).
// The engine's store saves by itself when the application loses focus,
// before a scene is replaced, on quit, and when the engine goes away, so a
// value set without an explicit save (a new best score) still reaches the
// disk unless the process is killed before the next of those.
//
// Saving replaces the file atomically: the new content goes to a temporary
// file in the same folder, is flushed to the disk, renamed over the old file,
// and the folder is flushed too. A reader therefore finds either the old or
// the new content, whenever the writer dies.
//
// A file that cannot be read or understood is logged as a warning and renamed
// to "<name>.corrupt" (or "<name>.corrupt.1", ".2" ... when that exists), and
// the store starts empty: nothing crashes and nothing is overwritten unseen.
// When even the rename fails, saves are refused (with an error) until a later
// save manages to set the file aside, so the unreadable file is never
// replaced by defaults.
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

#include "engine/core/Engine.h"

namespace eng {

class StoredSettings : public EngineService {
public:
    static constexpr const char* defaultFileName = "settings.json";
    static constexpr int formatVersion = 1;
    // A settings file larger than this is set aside unread. A handful of
    // keys take a few hundred bytes; the limit leaves room for a damaged
    // value (a date of ten million digits, say) to be read and refused on
    // its own, so the rest of the file is kept.
    static constexpr std::size_t maxFileBytes = 16 << 20;

    // A store of its own, kept in folder/fileName and loaded at once. It saves
    // only when told to.
    explicit StoredSettings(std::filesystem::path folder, std::string fileName = defaultFileName);
    // The engine's store in the default data folder; what Of() makes when
    // nothing was installed. With no data folder to be found it keeps its
    // values in memory and every save fails with an error.
    explicit StoredSettings(Engine& engine);
    // The engine's store in folder/fileName, replacing an earlier one (which
    // saves first).
    static StoredSettings& Install(Engine& engine, std::filesystem::path folder, std::string fileName = defaultFileName);
    // The engine's store kept in memory only, for a headless match that
    // leaves nothing behind: it starts empty, reads no file, and a save
    // succeeds without writing one.
    static StoredSettings& InstallInMemory(Engine& engine);
    bool InMemory() const { return inMemory; }
    // The engine's store.
    static StoredSettings& Of(Engine& engine) { return engine.Service<StoredSettings>(); }

    // The engine's store saves what is left when it goes.
    ~StoredSettings() override;
    StoredSettings(const StoredSettings&) = delete;
    StoredSettings& operator=(const StoredSettings&) = delete;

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
    // True for the engine's store, which saves by itself at the moments above.
    bool SavesAutomatically() const { return automatic; }

    const std::filesystem::path& FilePath() const { return filePath; }

private:
    using Value = std::variant<int, float, std::string>;

    struct InMemoryStore {};
    StoredSettings(Engine& engine, InMemoryStore);

    // Saves the engine's store at focus loss, scene change and quit.
    static void HookInto(Engine& engine);
    void Load();
    void Put(std::string_view key, Value value);
    // Renames an unreadable file out of the way; returns whether it is gone.
    // Logs a warning with the reason the first time.
    bool SetAside(std::string reason);
    std::string Serialise() const;

    std::filesystem::path folder;
    std::filesystem::path filePath;
    std::map<std::string, Value, std::less<>> values;
    bool dirty = false;
    bool automatic = false;
    bool inMemory = false;
    // Why the file on disk could not be read, while it is still in place
    // because setting it aside failed; saves wait until it is moved.
    std::string unreadable;
};

}  // namespace eng
