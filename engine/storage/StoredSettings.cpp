/*
 * Loads typed key-value settings from a JSON file into a map, answers reads from that map, and
 * writes the whole map back when something changed. Load() checks the text and builds the values;
 * whatever it cannot understand goes to SetAside(), which moves the file away or notes in
 * `unreadable` that it is still there. Put() and the deletes mark the store dirty, and Save()
 * turns the map into text through Serialise() and hands it to ReplaceFile(). Save() must deal with
 * a noted unreadable file before it writes. An engine's store is also saved by hooks that look it
 * up when they run.
 */
#include "engine/storage/StoredSettings.h"

#include <fcntl.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "engine/core/Log.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/FileReader.h"

namespace eng {

namespace {

using Json = nlohmann::json;
// The same type as StoredSettings::Value.
using StoredValue = std::variant<int, float, std::string>;

// Why a settings file cannot be understood.
class UnreadableFile : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::string ErrnoText(int code) { return std::strerror(code); }

// Writes all of content to fd, resuming after interruptions and short writes.
bool WriteAll(int fd, const std::string& content) {
    size_t written = 0;
    while (written < content.size()) {
        // A write may take fewer bytes than asked: if 4096 of 6000 go out, the next pass starts at
        // offset 4096 and asks for 1904.
        const ssize_t count = ::write(fd, content.data() + written, content.size() - written);
        if (count < 0 && errno == EINTR) continue;
        // errno is left as write() set it, because ReplaceFile() reads it for the message.
        if (count < 0) return false;
        written += static_cast<size_t>(count);
    }
    return true;
}

// Flushes a folder's entries (the rename) to the disk.
bool SyncFolder(const std::filesystem::path& folder) {
    // A folder can only be opened for reading, and fsync accepts such a descriptor.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

// Replaces path by content: temporary file, flush, rename, flush the folder.
// Returns why it failed, or an empty text.
std::string ReplaceFile(const std::filesystem::path& path, const std::string& content) {
    const std::filesystem::path folder = path.parent_path();
    std::error_code folderError;
    // A folder that already exists is not an error here, so this serves the first save and later
    // ones alike.
    std::filesystem::create_directories(folder, folderError);
    if (folderError) return folderError.message();

    // The temporary file sits beside the target because rename() cannot cross file systems and
    // replaces the target in one step only within one. O_TRUNC drops whatever an interrupted save
    // left under this name.
    const std::filesystem::path temporary = path.string() + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return ErrnoText(errno);
    int failure = 0;
    // The flush comes before the rename, or a power loss could leave the new name pointing at
    // content that never reached the disk. It is skipped when the write failed, so errno still
    // tells of the write.
    if (!WriteAll(fd, content) || ::fsync(fd) != 0) failure = errno;
    // The file is closed on either path. close() can report a late write error, which counts as a
    // failure, but it does not hide an earlier one.
    if (::close(fd) != 0 && failure == 0) failure = errno;
    if (failure != 0) {
        ::unlink(temporary.c_str());
        return ErrnoText(failure);
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        // Copied at once, since unlink() may change errno.
        const int renameErrno = errno;
        ::unlink(temporary.c_str());
        return ErrnoText(renameErrno);
    }
    // The content is in place; a failed folder flush only weakens durability
    // against power loss, so it is reported but the save stands.
    if (!SyncFolder(folder)) Log::Warning("Stored settings folder {0} could not be flushed ({1})", folder.string(), ErrnoText(errno));
    return {};
}

// The first of "<name>.corrupt", "<name>.corrupt.1", ... that does not exist.
std::filesystem::path FreeCorruptName(const std::filesystem::path& path) {
    const std::string base = path.string() + ".corrupt";
    std::filesystem::path candidate = base;
    std::error_code error;
    for (int number = 1; std::filesystem::exists(std::filesystem::symlink_status(candidate, error)); ++number) {
        candidate = base + "." + std::to_string(number);
    }
    return candidate;
}

// Equal values, floats compared bit for bit (so 0 and -0 differ, NaN equals
// itself).
bool SameValue(const StoredValue& a, const StoredValue& b) {
    const float* x = std::get_if<float>(&a);
    const float* y = std::get_if<float>(&b);
    // With plain ==, NaN would never equal itself and each set of it would dirty the store, while
    // setting -0 over 0 would be dropped as no change.
    if (x && y) return std::bit_cast<uint32_t>(*x) == std::bit_cast<uint32_t>(*y);
    // Values of different kinds are unequal, so int 1 and float 1 count as a change.
    return a == b;
}

Json FloatToJson(float value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    // A double holds each finite float exactly, so the number reads back as the same float.
    return static_cast<double>(value);
}

std::optional<float> FloatFromJson(const Json& value) {
    if (value.is_string()) {
        const std::string& text = value.get_ref<const std::string&>();
        if (text == "NaN") return std::numeric_limits<float>::quiet_NaN();
        if (text == "Infinity") return std::numeric_limits<float>::infinity();
        if (text == "-Infinity") return -std::numeric_limits<float>::infinity();
        return std::nullopt;
    }
    if (!value.is_number()) return std::nullopt;
    const double number = value.get<double>();
    // Converting a double beyond the float range is undefined, so 1e39 is refused here before the
    // cast.
    if (std::fabs(number) > static_cast<double>(std::numeric_limits<float>::max())) return std::nullopt;
    return static_cast<float>(number);
}

std::optional<int> IntFromJson(const Json& value) {
    // True for signed and unsigned integers but not for 3.0, which the parser keeps as floating
    // point.
    if (!value.is_number_integer()) return std::nullopt;
    // Unsigned numbers are compared as such: read as int64_t, 18446744073709551615 would become -1
    // and pass the range check. 2147483647 is the largest accepted.
    if (value.is_number_unsigned()) {
        const uint64_t number = value.get<uint64_t>();
        if (number > static_cast<uint64_t>(std::numeric_limits<int>::max())) return std::nullopt;
        return static_cast<int>(number);
    }
    const int64_t number = value.get<int64_t>();
    if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(number);
}

// Reads one {"kind": ..., "value": ...} entry; throws UnreadableFile saying
// what is wrong.
StoredValue EntryFromJson(const std::string& key, const Json& entry) {
    const std::string where = "the entry \"" + key + "\"";
    // The order matters: looking up a missing key in a const Json object with [] is undefined, so
    // both keys are confirmed before "kind" is examined.
    if (!entry.is_object() || !entry.contains("kind") || !entry.contains("value") || !entry["kind"].is_string()) {
        throw UnreadableFile(where + " needs a kind and a value");
    }
    const std::string& kind = entry["kind"].get_ref<const std::string&>();
    const Json& value = entry["value"];
    if (kind == "int") {
        if (std::optional<int> number = IntFromJson(value)) return *number;
        throw UnreadableFile(where + " is not a 32-bit integer");
    }
    if (kind == "float") {
        if (std::optional<float> number = FloatFromJson(value)) return *number;
        throw UnreadableFile(where + " is not a float");
    }
    if (kind == "string") {
        if (value.is_string()) return value.get<std::string>();
        throw UnreadableFile(where + " is not a string");
    }
    throw UnreadableFile(where + " has the unknown kind \"" + kind + "\"");
}

}  // namespace

// filePath is built from the member `folder`, so `folder` must stay declared before it in the
// class.
StoredSettings::StoredSettings(std::filesystem::path folderPath, std::string fileName)
    : folder(std::move(folderPath)), filePath(folder / fileName) {
    Load();
}

StoredSettings::StoredSettings(Engine& engine) {
    automatic = true;
    if (std::optional<std::filesystem::path> found = DataFolder::Resolve()) {
        folder = *found;
        filePath = folder / defaultFileName;
        Load();
    }
    // The hooks are added even when no folder was found, because a later Install() sees this store
    // as the earlier one and adds none.
    HookInto(engine);
}

StoredSettings& StoredSettings::Install(Engine& engine, std::filesystem::path folderPath, std::string fileName) {
    StoredSettings* earlier = engine.FindService<StoredSettings>();
    // Saved before the new store is built, since its constructor reads the file: if both use the
    // same path, the new store then sees the latest values.
    if (earlier != nullptr) earlier->Save();
    auto store = std::make_unique<StoredSettings>(std::move(folderPath), std::move(fileName));
    store->automatic = true;
    StoredSettings& installed = engine.SetService(std::move(store));
    // An earlier engine store hooked the engine already; its hooks find
    // whichever store is installed when they run.
    if (earlier == nullptr) HookInto(engine);
    return installed;
}

StoredSettings& StoredSettings::InstallInMemory(Engine& engine) {
    StoredSettings* earlier = engine.FindService<StoredSettings>();
    if (earlier != nullptr) earlier->Save();
    // No folder and no file: nothing is read, and Save() writes nothing.
    std::unique_ptr<StoredSettings> store(new StoredSettings(engine, InMemoryStore{}));
    StoredSettings& installed = engine.SetService(std::move(store));
    if (earlier == nullptr) HookInto(engine);
    return installed;
}

// The empty tag type only picks this constructor over the one that looks for the data folder.
StoredSettings::StoredSettings(Engine&, InMemoryStore) : automatic(true), inMemory(true) {}

void StoredSettings::HookInto(Engine& engine) {
    // The hooks keep the engine's address rather than a store's, so they still work after a store
    // is replaced; the engine must stay at that address while they can run.
    Engine* owner = &engine;
    const auto saveNow = [owner] {
        if (StoredSettings* store = owner->FindService<StoredSettings>()) store->Save();
    };
    engine.onFocusChanged.push_back([saveNow](bool focused) {
        if (!focused) saveNow();
    });
    engine.onQuit.push_back(saveNow);
    engine.scenes.onSceneChanging.push_back(saveNow);
}

StoredSettings::~StoredSettings() {
    // A store made on its own drops its unsaved changes here.
    if (automatic && dirty) Save();
}

int StoredSettings::GetInt(std::string_view key, int defaultValue) const {
    const auto found = values.find(key);
    if (found == values.end()) return defaultValue;
    // get_if gives null for another kind, with no conversion: a key set by SetFloat to 3 reads
    // here as defaultValue.
    const int* value = std::get_if<int>(&found->second);
    return value ? *value : defaultValue;
}

float StoredSettings::GetFloat(std::string_view key, float defaultValue) const {
    const auto found = values.find(key);
    if (found == values.end()) return defaultValue;
    const float* value = std::get_if<float>(&found->second);
    return value ? *value : defaultValue;
}

std::string StoredSettings::GetString(std::string_view key, std::string_view defaultValue) const {
    const auto found = values.find(key);
    if (found == values.end()) return std::string(defaultValue);
    const std::string* value = std::get_if<std::string>(&found->second);
    return value ? *value : std::string(defaultValue);
}

void StoredSettings::SetInt(std::string_view key, int value) { Put(key, value); }

void StoredSettings::SetFloat(std::string_view key, float value) { Put(key, value); }

void StoredSettings::SetString(std::string_view key, std::string_view value) { Put(key, std::string(value)); }

bool StoredSettings::HasKey(std::string_view key) const { return values.find(key) != values.end(); }

// Deleting an absent key leaves the store clean, so no needless file is written.
void StoredSettings::DeleteKey(std::string_view key) {
    const auto found = values.find(key);
    if (found == values.end()) return;
    values.erase(found);
    dirty = true;
}

void StoredSettings::DeleteAll() {
    if (values.empty()) return;
    values.clear();
    dirty = true;
}

bool StoredSettings::Save() {
    if (!dirty) return true;
    // Tested before the empty path, because a store in memory has no path either and would
    // otherwise report an error.
    if (inMemory) {
        dirty = false;
        return true;
    }
    if (filePath.empty()) {
        Log::Error("Stored settings have no data folder and cannot be saved; give one with --data-dir or {0}",
                   DataFolder::environmentVariable);
        return false;
    }
    // The unreadable file still in place is the player's data: it is set
    // aside before anything replaces it, or nothing is saved.
    if (!unreadable.empty() && !SetAside(unreadable)) {
        Log::Error("Stored settings were not saved: the unreadable file {0} could not be set aside", filePath.string());
        return false;
    }
    const std::string error = ReplaceFile(filePath, Serialise());
    if (!error.empty()) {
        Log::Error("Stored settings could not be saved to {0} ({1})", filePath.string(), error);
        return false;
    }
    // Cleared only once the new file is in place; the failing returns above leave the store dirty,
    // so the next save tries again.
    dirty = false;
    return true;
}

void StoredSettings::Put(std::string_view key, Value value) {
    const auto found = values.find(key);
    // The kind is part of the comparison, so setting a key from int 1 to float 1 is stored and
    // marks the store dirty.
    if (found != values.end() && SameValue(found->second, value)) return;
    if (found != values.end()) {
        found->second = std::move(value);
    } else {
        values.emplace(std::string(key), std::move(value));
    }
    dirty = true;
}

void StoredSettings::Load() {
    values.clear();
    dirty = false;
    unreadable.clear();
    const FileReading read = ReadRegularFile(filePath, maxFileBytes);
    // No file is the normal first start: the store is empty and clean, and nothing is logged.
    if (!read.exists) return;
    if (!read.error.empty()) {
        SetAside("it " + read.error);
        return;
    }
    try {
        // The parser would end the text at a NUL byte and ignore the rest.
        if (read.content.find('\0') != std::string::npos) throw UnreadableFile("it holds a NUL byte");
        const Json document = Json::parse(read.content);
        if (!document.is_object() || !document.contains("version") || !document.contains("values")) {
            throw UnreadableFile("it has no version and values");
        }
        // Compared as JSON, so a version written as the string "1" is refused as well.
        if (document["version"] != formatVersion) throw UnreadableFile("its version is not " + std::to_string(formatVersion));
        if (!document["values"].is_object()) throw UnreadableFile("its values are not an object");
        // Entries gather in a local map and move to `values` only when all of them were
        // understood, so a throw halfway leaves the store empty rather than partly filled.
        std::map<std::string, Value, std::less<>> loaded;
        for (const auto& [key, entry] : document["values"].items()) loaded.emplace(key, EntryFromJson(key, entry));
        values = std::move(loaded);
    } catch (const Json::exception& error) {
        SetAside(error.what());
    } catch (const UnreadableFile& error) {
        SetAside(error.what());
    }
}

// `reason` is taken by value because Save() passes `unreadable` itself: through a reference, the
// clear() below would empty the text before it is logged.
bool StoredSettings::SetAside(std::string reason) {
    const std::filesystem::path asideName = FreeCorruptName(filePath);
    std::error_code error;
    std::filesystem::rename(filePath, asideName, error);
    // Gone already (moved or removed by someone else): nothing to protect.
    if (error == std::errc::no_such_file_or_directory) {
        unreadable.clear();
        return true;
    }
    if (error) {
        // Each later save tries again, so the warning is given only while no earlier failure is
        // noted.
        if (unreadable.empty()) {
            Log::Warning("Stored settings file {0} is unreadable ({1}) and could not be set aside ({2}); defaults are used "
                         "and nothing is saved over it",
                         filePath.string(), reason, error.message());
        }
        // A text here is what makes Save() refuse to write until a later attempt moves the file.
        unreadable = reason;
        return false;
    }
    unreadable.clear();
    Log::Warning("Stored settings file {0} is unreadable ({1}); it was set aside as {2} and defaults are used",
                 filePath.string(), reason, asideName.string());
    return true;
}

std::string StoredSettings::Serialise() const {
    Json entries = Json::object();
    for (const auto& [key, value] : values) {
        Json entry = Json::object();
        if (const int* number = std::get_if<int>(&value)) {
            entry = {{"kind", "int"}, {"value", *number}};
        } else if (const float* real = std::get_if<float>(&value)) {
            // The kind is written beside the value because a NaN is stored as the string "NaN",
            // which could not be told from a text otherwise.
            entry = {{"kind", "float"}, {"value", FloatToJson(*real)}};
        } else {
            entry = {{"kind", "string"}, {"value", std::get<std::string>(value)}};
        }
        entries[key] = std::move(entry);
    }
    const Json document = {{"version", formatVersion}, {"values", std::move(entries)}};
    // The default error handler would throw on a string that is not valid UTF-8, and the exception
    // would escape from Save(), which the destructor also calls.
    return document.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

}  // namespace eng
