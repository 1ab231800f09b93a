/*
 * Turns the JSON text of a board into a BoardDefinition, or into one error that names the file,
 * the place and the problem. LoadBoardFile fetches the text through ReadBoardText and hands it to
 * ParseBoard, which works in two passes: PositionedParser builds the JSON document, then Reader
 * walks it, checks each value and fills the board structures. The first problem ends the load;
 * syntax errors are placed by line and column, content errors by a JSON pointer built with Child.
 * Inside the second pass a problem travels as a thrown Refusal, which ParseBoard catches. Warnings
 * do not stop the reading, but they are dropped if an error follows.
 */
#include "game/GameScripts/BoardFile.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <set>
#include <sstream>

#include "engine/core/Format.h"
#include "engine/storage/FileReader.h"

namespace pegfall {

namespace {

using Json = nlohmann::json;

// Thrown inside the reader only, to leave at the first problem; ParseBoard
// turns it into the result.
struct Refusal {
    // A JSON pointer to the offending value; empty means the document as a whole.
    std::string place;
    std::string problem;
};

// The words carry their article because they are appended to "found " in messages. The three
// number kinds of the library read the same to an author, so they share one name.
const char* TypeName(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::object: return "an object";
        case Json::value_t::array: return "an array";
        case Json::value_t::string: return "a string";
        case Json::value_t::boolean: return "true or false";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float: return "a number";
        default: return "something else";
    }
}

// Escapes a key for a JSON pointer (~ and / are the pointer's own characters).
std::string PointerToken(std::string_view key) {
    // The output is built character by character, so a "~" written as part of an escape is not
    // escaped again: the key "a/b~c" becomes "a~1b~0c".
    std::string out;
    for (char c : key) {
        if (c == '~') out += "~0";
        else if (c == '/') out += "~1";
        else out += c;
    }
    return out;
}

// The root's place is the empty string, so Child("", "pegs") gives "/pegs" and a further index 2
// gives "/pegs/2".
std::string Child(const std::string& place, std::string_view key) { return place + "/" + PointerToken(key); }
// Array elements count from 0, as JSON pointers do; digits need no escaping.
std::string Child(const std::string& place, std::size_t index) { return place + "/" + std::to_string(index); }

// The names of an enumeration in the order of their values.
using Names = std::initializer_list<const char*>;

// Use one Reader per document: its peg and piece counts run across all nested groups and are not
// reset. Each reading method takes the value together with its place, so that a refusal deep in
// the tree can name its exact spot without any stack of parents.
class Reader {
public:
    // Both arguments are kept by reference and must outlive the Reader.
    explicit Reader(std::vector<BoardProblem>& warnings, const std::string& file) : warnings_(warnings), file_(file) {}

    // The first failing check decides which problem the author sees: unknown top-level keys come
    // before a wrong version, and the version before the name and the content.
    BoardDefinition Board(const Json& root) {
        Object(root, "", {"format", "name", "pegs", "obstacles", "groups"});
        BoardDefinition board;
        board.format = Format(Require(root, "", "format"));
        board.name = Name(Require(root, "", "name"), "/name");
        // The root is itself a content block: its pegs, obstacles and groups stand beside format
        // and name. Hence it is passed on whole, with the empty place and depth 1.
        board.content = Content(root, "", 1);
        // Pegs inside groups count as well, so a board whose pegs all sit in moving or rotating
        // groups is accepted.
        if (CountPegs(board.content) == 0) Fail("", "the board has no pegs: a match on it would be over at once");
        return board;
    }

private:
    // Being noreturn, it lets a method that returns a value end in a call to Fail without a return
    // after it, as Enumeration and EaseOf do.
    [[noreturn]] static void Fail(const std::string& place, std::string problem) {
        throw Refusal{place, std::move(problem)};
    }

    // Reading goes on after a warning. The list belongs to ParseBoard's result, so nothing has to
    // be handed back at the end.
    void Warn(const std::string& place, std::string problem) { warnings_.push_back({file_, place, std::move(problem)}); }

    // Checks that `value` is an object holding only the given keys.
    static void Object(const Json& value, const std::string& place, Names allowed) {
        // Must come before the loop: keys exist on objects alone.
        if (!value.is_object()) Fail(place, std::string("expected an object, found ") + TypeName(value));
        for (auto it = value.begin(); it != value.end(); ++it) {
            bool known = false;
            for (const char* key : allowed) known = known || it.key() == key;
            // Refusing unknown keys keeps a misspelt optional field from silently leaving its
            // default in force. The place points at the stray key itself, and the message lists
            // what would have been accepted.
            if (!known) Fail(Child(place, it.key()), "unknown field \"" + it.key() + "\"" + Expected(allowed));
        }
    }

    static std::string Expected(Names allowed) {
        std::string out = " (expected one of:";
        for (const char* key : allowed) out += std::string(" ") + key;
        return out + ")";
    }

    // A missing field has no place of its own, so the error points at the object that should hold
    // it. The reference returned points into the document and stays valid as long as that does.
    static const Json& Require(const Json& object, const std::string& place, const char* key) {
        auto it = object.find(key);
        if (it == object.end()) Fail(place, std::string("missing field \"") + key + "\"");
        return *it;
    }

    // Null means the field is absent, and callers then leave the structure's default alone. A
    // field written as JSON null is present, so it reaches the typed reader and is refused there.
    static const Json* Optional(const Json& object, const char* key) {
        auto it = object.find(key);
        return it == object.end() ? nullptr : &*it;
    }

    // This name hides the engine's formatting function inside the class, which is why messages
    // here call eng::Format in full.
    static int Format(const Json& value) {
        // The wide upper bound merely keeps the value within an int; the exact comparison below
        // does the real test, so older versions are refused like newer ones.
        const int version = Integer(value, "/format", 0, std::numeric_limits<int>::max());
        if (version != kBoardFormatVersion)
            Fail("/format", eng::Format("format version {0} is not supported (this game reads version {1})", version,
                                        kBoardFormatVersion));
        return version;
    }

    static std::string Name(const Json& value, const std::string& place) {
        if (!value.is_string()) Fail(place, std::string("expected a string, found ") + TypeName(value));
        const std::string& name = value.get_ref<const std::string&>();
        if (name.empty()) Fail(place, "the name is empty");
        // The size counts bytes, so a letter that takes two bytes in UTF-8 uses up two of the
        // allowance.
        if (name.size() > BoardLimits::maxNameLength)
            Fail(place, eng::Format("the name is longer than {0} bytes", BoardLimits::maxNameLength));
        // Read as unsigned char, because where char is signed the bytes of non-ASCII UTF-8 letters
        // would be negative and fall below 0x20.
        for (unsigned char c : name)
            if (c < 0x20 || c == 0x7F) Fail(place, "the name holds a control character");
        return name;
    }

    static bool Bool(const Json& value, const std::string& place) {
        // Strict on purpose of type: 0, 1 and "true" in quotes are refused rather than converted.
        if (!value.is_boolean()) Fail(place, std::string("expected true or false, found ") + TypeName(value));
        return value.get<bool>();
    }

    // A number within [min, max], as a float. Wider values are refused
    // before the conversion, so no float turns infinite on the way.
    static float Number(const Json& value, const std::string& place, double min, double max) {
        // Whole numbers pass here too, so 3 and 3.0 both do for a float field.
        if (!value.is_number()) Fail(place, std::string("expected a number, found ") + TypeName(value));
        const double number = value.get<double>();
        // Has to precede the range test: a NaN makes both comparisons there false and would slip
        // through.
        if (!std::isfinite(number)) Fail(place, "the number is not finite");
        // Both ends are allowed values.
        if (number < min || number > max)
            Fail(place, eng::Format("{0} is out of range (allowed: {1} to {2})", number, min, max));
        return static_cast<float>(number);
    }

    // A number above 0 and at most `max` (durations, sizes).
    static float Positive(const Json& value, const std::string& place, double max) {
        const float number = Number(value, place, 0.0, max);
        // Tested after the conversion to float, so a value such as 1e-60, above 0 as a double but
        // 0 as a float, is refused as well. Testing the double would let a zero size through.
        if (!(number > 0.0f)) Fail(place, eng::Format("{0} is out of range (it must be above 0, at most {1})", number, max));
        return number;
    }

    // A duration of a movement, swing or interval: at least minDuration.
    static float Duration(const Json& value, const std::string& place) {
        const float number = Number(value, place, 0.0, BoardLimits::maxDuration);
        // Number has already turned away negatives and values over the maximum with its general
        // message; what remains here is the gap from 0 up to the shortest duration, which gets a
        // message stating the real lower bound.
        if (!(number >= BoardLimits::minDuration))
            Fail(place, eng::Format("{0} is out of range (a duration is at least {1} s, at most {2} s)", number,
                                    BoardLimits::minDuration, BoardLimits::maxDuration));
        return number;
    }

    // The result is cast to int at the end, so callers must pass bounds that fit an int, and a max
    // that is not negative, since it is also compared as unsigned.
    static int Integer(const Json& value, const std::string& place, long long min, long long max) {
        // The test is on how the number was written: 5 passes, while 5.0 and 1e2 were stored as
        // floating point by the parser and are refused.
        if (!value.is_number_integer())
            Fail(place, std::string("expected a whole number, found ") +
                            (value.is_number() ? "a number with a fraction or exponent" : TypeName(value)));
        // Unsigned values above the signed range are out of range too.
        if (value.is_number_unsigned() && value.get<unsigned long long>() > static_cast<unsigned long long>(max))
            Fail(place, eng::Format("{0} is out of range (allowed: {1} to {2})", value.get<unsigned long long>(), min, max));
        // An unsigned value that got this far is at most max, so reading it as signed cannot
        // change it.
        const long long number = value.get<long long>();
        if (number < min || number > max)
            Fail(place, eng::Format("{0} is out of range (allowed: {1} to {2})", number, min, max));
        return static_cast<int>(number);
    }

    static eng::Vec2 Point(const Json& value, const std::string& place, double limit) {
        // The length must be known before the indexing below, because reading past the end of a
        // constant JSON array is undefined behaviour.
        if (!value.is_array() || value.size() != 2)
            Fail(place, std::string("expected an array of 2 numbers [x, y], found ") + Shape(value));
        return {Number(value[0], Child(place, 0), -limit, limit), Number(value[1], Child(place, 1), -limit, limit)};
    }

    // A width and a height, each above 0.
    static eng::Vec2 Size(const Json& value, const std::string& place) {
        // The two sides are checked one by one, so a bad height is reported at its own element,
        // for example "/obstacles/2/size/1".
        if (!value.is_array() || value.size() != 2)
            Fail(place, std::string("expected an array of 2 numbers [width, height], found ") + Shape(value));
        return {Positive(value[0], Child(place, 0), BoardLimits::maxSize),
                Positive(value[1], Child(place, 1), BoardLimits::maxSize)};
    }

    // The limit applies to each component separately, not to the length of the vector.
    static eng::Vec3 Vector3(const Json& value, const std::string& place, double limit) {
        if (!value.is_array() || value.size() != 3)
            Fail(place, std::string("expected an array of 3 numbers [x, y, z], found ") + Shape(value));
        return {Number(value[0], Child(place, 0), -limit, limit), Number(value[1], Child(place, 1), -limit, limit),
                Number(value[2], Child(place, 2), -limit, limit)};
    }

    // Names the length of an array, because "expected an array of 2 numbers, found an array" would
    // not tell the author what is wrong.
    static std::string Shape(const Json& value) {
        if (value.is_array()) return eng::Format("an array of {0}", value.size());
        return TypeName(value);
    }

    // "#RRGGBB" or "#RRGGBBAA".
    static eng::Color Colour(const Json& value, const std::string& place) {
        if (!value.is_string()) Fail(place, std::string("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", found ") + TypeName(value));
        const std::string& text = value.get_ref<const std::string&>();
        // 7 characters are the hash and three pairs of digits, 9 add a pair for alpha. Shorthand
        // such as "#FFF" does not qualify.
        const bool shaped = (text.size() == 7 || text.size() == 9) && text[0] == '#';
        // Alpha starts at 255, so the form without an alpha pair comes out opaque.
        unsigned channels[4] = {0, 0, 0, 255};
        // The shape is part of the loop condition: badly shaped text skips the digits, which might
        // otherwise run past the four channels, and is refused after the loop.
        for (std::size_t i = 1; shaped && i < text.size(); ++i) {
            const char c = text[i];
            int digit = -1;
            if (c >= '0' && c <= '9') digit = c - '0';
            else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
            if (digit < 0) Fail(place, "\"" + text + "\" is not a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
            // Two digits share a channel, the first worth 16 times the second. In "#FF8000" the
            // digits at i = 3 and 4 both give channel 1: 8 * 16 = 128, then 128 + 0 = 128, which
            // ends as 128 / 255, about 0.5.
            unsigned& channel = channels[(i - 1) / 2];
            channel = ((i - 1) % 2 == 0) ? static_cast<unsigned>(digit) * 16 : channel + static_cast<unsigned>(digit);
        }
        if (!shaped) Fail(place, "\"" + text + "\" is not a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
        return {channels[0] / 255.0f, channels[1] / 255.0f, channels[2] / 255.0f, channels[3] / 255.0f};
    }

    // Returns the position of the name in the list, which callers cast or store as the
    // enumeration's value. The list order must therefore follow the enumeration: "Loop" in
    // {"PingPong", "Loop", "Interval"} gives 1. The match is case-sensitive.
    static int Enumeration(const Json& value, const std::string& place, Names names) {
        if (!value.is_string()) Fail(place, std::string("expected a name, found ") + TypeName(value));
        const std::string& text = value.get_ref<const std::string&>();
        int index = 0;
        for (const char* name : names) {
            if (text == name) return index;
            ++index;
        }
        std::string list;
        for (const char* name : names) list += std::string(" ") + name;
        Fail(place, "\"" + text + "\" is not one of:" + list);
    }

    static eng::Ease EaseOf(const Json& value, const std::string& place) {
        if (!value.is_string()) Fail(place, std::string("expected the name of an ease, found ") + TypeName(value));
        const std::string& text = value.get_ref<const std::string&>();
        // The engine owns the list of eases; an empty result means it does not know the name.
        if (std::optional<eng::Ease> ease = eng::ParseEase(text)) return *ease;
        Fail(place, "\"" + text + "\" is not the name of an ease (such as Linear, InOutSine, OutBack)");
    }

    // Hands back the same reference, so a caller can check and bind the list in one step.
    static const Json& Array(const Json& value, const std::string& place) {
        if (!value.is_array()) Fail(place, std::string("expected an array, found ") + TypeName(value));
        return value;
    }

    // Calls Group for each nested group, and Group calls back here with a depth one higher, so one
    // method reads every level. An absent list simply stays empty.
    BoardContent Content(const Json& object, const std::string& place, int depth) {
        BoardContent content;
        if (const Json* pegs = Optional(object, "pegs")) {
            const std::string at = Child(place, "pegs");
            const Json& list = Array(*pegs, at);
            for (std::size_t i = 0; i < list.size(); ++i) {
                // Counted before it is read, so the first peg over the limit is refused without
                // its fields being looked at. The limit holds for the whole board, not for each
                // group.
                Count(pegCount_, BoardLimits::maxPegs, Child(at, i), "pegs");
                content.pegs.push_back(Peg(list[i], Child(at, i)));
            }
        }
        if (const Json* obstacles = Optional(object, "obstacles")) {
            const std::string at = Child(place, "obstacles");
            const Json& list = Array(*obstacles, at);
            for (std::size_t i = 0; i < list.size(); ++i) {
                // Obstacles and groups draw on one shared allowance, here and in the loop over
                // groups below.
                Count(pieceCount_, BoardLimits::maxPieces, Child(at, i), "obstacles and groups");
                content.obstacles.push_back(Obstacle(list[i], Child(at, i)));
            }
        }
        if (const Json* groups = Optional(object, "groups")) {
            const std::string at = Child(place, "groups");
            const Json& list = Array(*groups, at);
            for (std::size_t i = 0; i < list.size(); ++i) {
                // The root's groups arrive with depth 1. With a limit of 2, say, a group inside a
                // group would still pass (depth 2) and one inside that would be refused (depth 3).
                // The test sits in the loop, so an empty groups list at the deepest level is fine.
                if (depth > BoardLimits::maxGroupDepth)
                    Fail(Child(at, i), eng::Format("groups are nested deeper than {0}", BoardLimits::maxGroupDepth));
                Count(pieceCount_, BoardLimits::maxPieces, Child(at, i), "obstacles and groups");
                content.groups.push_back(Group(list[i], Child(at, i), depth));
            }
        }
        return content;
    }

    static void Count(int& count, int limit, const std::string& place, const char* what) {
        // Raised first, compared second: with a limit of 100 the hundredth element passes and the
        // next one fails.
        if (++count > limit) Fail(place, eng::Format("a board may hold at most {0} {1}", limit, what));
    }

    BoardPeg Peg(const Json& value, const std::string& place) {
        Object(value, place, {"position", "special", "normalColor", "hitColor", "pointValue"});
        // Starts from the structure's own defaults; of the fields below, the position alone is
        // required.
        BoardPeg peg;
        peg.position = Point(Require(value, place, "position"), Child(place, "position"), BoardLimits::maxCoordinate);
        if (const Json* v = Optional(value, "special")) peg.special = Bool(*v, Child(place, "special"));
        if (const Json* v = Optional(value, "normalColor")) peg.normalColor = Colour(*v, Child(place, "normalColor"));
        if (const Json* v = Optional(value, "hitColor")) peg.hitColor = Colour(*v, Child(place, "hitColor"));
        if (const Json* v = Optional(value, "pointValue"))
            peg.pointValue = Integer(*v, Child(place, "pointValue"), 0, BoardLimits::maxPointValue);
        return peg;
    }

    BoardObstacle Obstacle(const Json& value, const std::string& place) {
        // Object cannot make this check yet, since the keys it allows depend on the shape, and
        // reading the shape needs an object.
        if (!value.is_object()) Fail(place, std::string("expected an object, found ") + TypeName(value));
        BoardObstacle obstacle;
        // The order of the names must match the values of BoardObstacle::Shape, as the index is
        // cast straight to it.
        obstacle.shape = static_cast<BoardObstacle::Shape>(
            Enumeration(Require(value, place, "shape"), Child(place, "shape"), {"box", "circle"}));
        const bool box = obstacle.shape == BoardObstacle::Shape::Box;
        // Each shape has its own key list, so a radius on a box is reported as an unknown field
        // instead of being ignored.
        if (box) Object(value, place, {"shape", "position", "angle", "size", "color"});
        else Object(value, place, {"shape", "position", "angle", "radius", "color"});
        obstacle.position = Point(Require(value, place, "position"), Child(place, "position"), BoardLimits::maxCoordinate);
        if (const Json* v = Optional(value, "angle"))
            obstacle.angle = Number(*v, Child(place, "angle"), -BoardLimits::maxAngle, BoardLimits::maxAngle);
        if (box) {
            obstacle.size = Size(Require(value, place, "size"), Child(place, "size"));
        } else {
            obstacle.radius = Positive(Require(value, place, "radius"), Child(place, "radius"), BoardLimits::maxSize);
        }
        if (const Json* v = Optional(value, "color")) obstacle.color = Colour(*v, Child(place, "color"));
        return obstacle;
    }

    BoardGroup Group(const Json& value, const std::string& place, int depth) {
        Object(value, place, {"type", "position", "angle", "settings", "pegs", "obstacles", "groups"});
        BoardGroup group;
        // The names must stay in the order of BoardGroup::Kind's values, which the cast relies on.
        group.kind = static_cast<BoardGroup::Kind>(
            Enumeration(Require(value, place, "type"), Child(place, "type"), {"moving", "rotating"}));
        group.position = Point(Require(value, place, "position"), Child(place, "position"), BoardLimits::maxCoordinate);
        if (const Json* v = Optional(value, "angle"))
            group.angle = Number(*v, Child(place, "angle"), -BoardLimits::maxAngle, BoardLimits::maxAngle);
        // The type decides how the settings are read, so a key of the rotating kind in a moving
        // group is an unknown field. Without settings the structure's defaults stand.
        if (const Json* v = Optional(value, "settings")) {
            if (group.kind == BoardGroup::Kind::Moving) group.moving = Moving(*v, Child(place, "settings"));
            else group.rotating = Rotating(*v, Child(place, "settings"));
        }
        // A group holds its pegs, obstacles and groups beside its own fields, so the same object
        // and place go on to Content, giving places such as "/groups/0/pegs/1".
        group.content = Content(value, place, depth + 1);
        return group;
    }

    static BoardMovingSettings Moving(const Json& value, const std::string& place) {
        Object(value, place,
               {"moveOnStart", "movementAxis", "minPosition", "maxPosition", "useLocalPosition", "movementStyle",
                "movementDuration", "movementEase", "intervalDuration", "intervalDelay", "intervalEase", "startFrom"});
        BoardMovingSettings s;
        const double far = BoardLimits::maxCoordinate;
        const double longest = BoardLimits::maxDuration;
        // Builds the place of a field when it is needed, so absent fields cost no string.
        auto at = [&](const char* key) { return Child(place, key); };
        if (const Json* v = Optional(value, "moveOnStart")) s.moveOnStart = Bool(*v, at("moveOnStart"));
        if (const Json* v = Optional(value, "movementAxis"))
            s.movementAxis = Enumeration(*v, at("movementAxis"), {"Horizontal", "Vertical"});
        if (const Json* v = Optional(value, "minPosition")) s.minPosition = Number(*v, at("minPosition"), -far, far);
        if (const Json* v = Optional(value, "maxPosition")) s.maxPosition = Number(*v, at("maxPosition"), -far, far);
        // The order can be judged only if the file gives both ends; equal ends are accepted. With
        // one end missing no comparison is made here.
        if (s.minPosition && s.maxPosition && *s.minPosition > *s.maxPosition)
            Fail(at("minPosition"), eng::Format("minPosition {0} is above maxPosition {1}", *s.minPosition, *s.maxPosition));
        if (const Json* v = Optional(value, "useLocalPosition")) s.useLocalPosition = Bool(*v, at("useLocalPosition"));
        if (const Json* v = Optional(value, "movementStyle"))
            s.movementStyle = Enumeration(*v, at("movementStyle"), {"PingPong", "Loop", "Interval"});
        if (const Json* v = Optional(value, "movementDuration"))
            s.movementDuration = Duration(*v, at("movementDuration"));
        if (const Json* v = Optional(value, "movementEase")) s.movementEase = EaseOf(*v, at("movementEase"));
        if (const Json* v = Optional(value, "intervalDuration"))
            s.intervalDuration = Duration(*v, at("intervalDuration"));
        // Read with Number rather than Duration because a delay of 0 is allowed.
        if (const Json* v = Optional(value, "intervalDelay")) s.intervalDelay = Number(*v, at("intervalDelay"), 0.0, longest);
        if (const Json* v = Optional(value, "intervalEase")) s.intervalEase = EaseOf(*v, at("intervalEase"));
        if (const Json* v = Optional(value, "startFrom"))
            s.startFrom = Enumeration(*v, at("startFrom"), {"Min", "Max", "Center", "Current"});
        return s;
    }

    // Unlike Moving this is not static: it may add a warning to the Reader's list.
    BoardRotatingSettings Rotating(const Json& value, const std::string& place) {
        Object(value, place,
               {"rotateOnStart", "rotationAxis", "rotationSpeed", "rotateMode", "rotationStyle", "swingAngle",
                "swingDuration", "swingEase", "intervalRotationAmount", "intervalDuration", "intervalDelay",
                "intervalEase"});
        BoardRotatingSettings s;
        const double turn = BoardLimits::maxAngle;
        const double longest = BoardLimits::maxDuration;
        auto at = [&](const char* key) { return Child(place, key); };
        if (const Json* v = Optional(value, "rotateOnStart")) s.rotateOnStart = Bool(*v, at("rotateOnStart"));
        if (const Json* v = Optional(value, "rotationAxis")) s.rotationAxis = Vector3(*v, at("rotationAxis"), 10.0);
        if (const Json* v = Optional(value, "rotationSpeed")) {
            // The outcome has three bands: below or at 0 is accepted with a warning, above 0 but
            // under the minimum is refused, and the rest passes quietly.
            s.rotationSpeed = Number(*v, at("rotationSpeed"), -BoardLimits::maxRotationSpeed, BoardLimits::maxRotationSpeed);
            if (*s.rotationSpeed > 0.0f && *s.rotationSpeed < BoardLimits::minRotationSpeed)
                Fail(at("rotationSpeed"),
                     eng::Format("{0} is out of range (a speed above 0 is at least {1}°/s, at most {2}°/s)",
                                 *s.rotationSpeed, BoardLimits::minRotationSpeed, BoardLimits::maxRotationSpeed));
            // Accepted: the element itself declines to turn at such a speed.
            if (*s.rotationSpeed <= 0.0f)
                Warn(at("rotationSpeed"), eng::Format("a rotation speed of {0} (0 or below) does not turn; the "
                                                      "element stands still in the continuous style",
                                                      *s.rotationSpeed));
        }
        if (const Json* v = Optional(value, "rotateMode"))
            s.rotateMode = Enumeration(*v, at("rotateMode"), {"Fast", "FastBeyond360", "WorldAxisAdd", "LocalAxisAdd"});
        if (const Json* v = Optional(value, "rotationStyle"))
            s.rotationStyle = Enumeration(*v, at("rotationStyle"), {"Continuous", "PingPong", "Interval"});
        if (const Json* v = Optional(value, "swingAngle")) s.swingAngle = Number(*v, at("swingAngle"), -turn, turn);
        if (const Json* v = Optional(value, "swingDuration")) s.swingDuration = Duration(*v, at("swingDuration"));
        if (const Json* v = Optional(value, "swingEase")) s.swingEase = EaseOf(*v, at("swingEase"));
        // Negative angles are allowed here as for swingAngle; the range is the same on both sides
        // of 0.
        if (const Json* v = Optional(value, "intervalRotationAmount"))
            s.intervalRotationAmount = Number(*v, at("intervalRotationAmount"), -turn, turn);
        if (const Json* v = Optional(value, "intervalDuration"))
            s.intervalDuration = Duration(*v, at("intervalDuration"));
        if (const Json* v = Optional(value, "intervalDelay")) s.intervalDelay = Number(*v, at("intervalDelay"), 0.0, longest);
        if (const Json* v = Optional(value, "intervalEase")) s.intervalEase = EaseOf(*v, at("intervalEase"));
        return s;
    }

    std::vector<BoardProblem>& warnings_;
    const std::string& file_;
    // Shared by the root and all groups, however deep, which is what makes the limits board-wide.
    int pegCount_ = 0;
    int pieceCount_ = 0;
};

// The line and column (both from 1) of a byte offset.
std::string LineAndColumn(std::string_view text, std::size_t byte) {
    std::size_t line = 1;
    std::size_t column = 1;
    for (std::size_t i = 0; i < byte && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return eng::Format("line {0}, column {1}", line, column);
}

// The part of the parser's message after its own prefixes ("[json.exception
// ...] parse error at line 1, column 2: ").
std::string SyntaxProblem(const std::string& message) {
    std::string problem = message;
    const std::size_t bracket = problem.find("] ");
    // Searching backwards from position 0 is a test for "starts with". Each prefix is cut only if
    // it leads the text, so a message without them passes through unchanged.
    if (problem.rfind("[json.exception", 0) == 0 && bracket != std::string::npos) problem = problem.substr(bracket + 2);
    const std::size_t colon = problem.find(": ");
    // Works on what the first cut left, so the order of the two matters: the words "parse error"
    // lead the text only once the bracketed part is gone.
    if (problem.rfind("parse error", 0) == 0 && colon != std::string::npos) problem = problem.substr(colon + 2);
    return "not valid JSON: " + problem;
}

// Builds the document like the library's own parser, but keeps the position
// of a failure (the library reports a number too large for a double without
// one) and refuses a field given twice in one object, which the library would
// let the later one win silently.
class PositionedParser : public nlohmann::json_sax<Json> {
public:
    // The false tells the library's builder not to throw on errors; the callbacks report failure
    // by returning false, which stops the parse.
    explicit PositionedParser(Json& root) : dom_(root, false) {}

    // As in the callbacks below, the value is counted first and then passed to the library's
    // builder, so that the element index is right if a refusal follows.
    bool null() override { return Value() && dom_.null(); }
    bool boolean(bool value) override { return Value() && dom_.boolean(value); }
    bool number_integer(number_integer_t value) override { return Value() && dom_.number_integer(value); }
    bool number_unsigned(number_unsigned_t value) override { return Value() && dom_.number_unsigned(value); }
    bool number_float(number_float_t value, const string_t& text) override {
        return Value() && dom_.number_float(value, text);
    }
    bool string(string_t& value) override { return Value() && dom_.string(value); }
    bool binary(binary_t& value) override { return Value() && dom_.binary(value); }
    bool start_object(std::size_t count) override {
        return Open(true) && dom_.start_object(count);
    }
    bool key(string_t& value) override {
        // A key arrives only inside an open object, so there is a level to take.
        Level& level = open_.back();
        // Stored before the duplicate test, because Place ends with the current key and should
        // point at the repeated field.
        level.key = value;
        if (!level.keys.insert(value).second) {
            structural = "the field \"" + value + "\" is given twice";
            structuralPlace = Place();
            return false;
        }
        return dom_.key(value);
    }
    bool end_object() override {
        // Undoes the push made by Open, so the enclosing level is current again for the next key
        // or element.
        open_.pop_back();
        return dom_.end_object();
    }
    bool start_array(std::size_t count) override {
        return Open(false) && dom_.start_array(count);
    }
    bool end_array() override {
        open_.pop_back();
        return dom_.end_array();
    }
    // Keeps the error for ParseBoard to word and place. It is not passed to the builder, so the
    // document is left incomplete and must not be read.
    bool parse_error(std::size_t position, const std::string& /*token*/, const nlohmann::detail::exception& e) override {
        failed = true;
        byte = position;
        message = e.what();
        return false;
    }

    // Set for syntax errors alone; a structural refusal stops the parse without it.
    bool failed = false;
    // One past the offending character, as the library counts.
    std::size_t byte = 0;
    std::string message;
    // A refusal of the structure (a field given twice, too deep a nesting):
    // what and where (a JSON pointer).
    std::string structural;
    std::string structuralPlace;

    // Up to 64 arrays and objects may be open at once; the one that would be the 65th is refused.
    // A nested group takes two of these levels, its own object and the array around it.
    static constexpr std::size_t kMaxNesting = 64;

private:
    // One entry for each array or object still open, outermost first; together they spell the
    // current place.
    struct Level {
        bool object = false;
        // Objects: the current key and the keys seen. Arrays: the elements begun.
        std::string key;
        std::set<std::string> keys;
        std::size_t count = 0;
    };

    // Refuses nesting far deeper than any board needs before it costs memory.
    bool Open(bool object) {
        // The new container is itself an element of its parent, so it is counted there before its
        // own level goes on the stack.
        Value();
        if (open_.size() >= kMaxNesting) {
            structural = eng::Format("the file nests arrays and objects deeper than {0} levels", kMaxNesting);
            structuralPlace = Place();
            return false;
        }
        Level level;
        level.object = object;
        open_.push_back(std::move(level));
        return true;
    }

    // A value begins: in an array it is the next element.
    bool Value() {
        // At the root nothing is open and nothing is counted. Within an object the key marks the
        // place, so no count is needed.
        if (!open_.empty() && !open_.back().object) ++open_.back().count;
        return true;
    }
    std::string Place() const {
        std::string place;
        // An array's index is the elements begun less one. It cannot wrap below 0: each refusal
        // comes after the element in question was counted. A field "special" repeated in the third
        // peg gives "/pegs/2/special".
        for (const Level& level : open_)
            place = level.object ? Child(place, level.key) : Child(place, level.count - 1);
        return place;
    }

    // Writes into the root given to the constructor, which must outlive this parser.
    nlohmann::detail::json_sax_dom_parser<Json> dom_;
    std::vector<Level> open_;
};

// For refusals before the Reader has run: no board and no warnings, just the error.
BoardLoadResult Refused(const std::string& file, std::string place, std::string problem) {
    BoardLoadResult result;
    result.error = BoardProblem{file, std::move(place), std::move(problem)};
    return result;
}

}  // namespace

// Gives lines such as "a.json, at /pegs/2/special: expected true or false, found a number".
std::string BoardProblem::ToString() const {
    return file + ", at " + (place.empty() ? std::string("the top level") : place) + ": " + problem;
}

// The result holds either a board, perhaps with warnings, or an error without either. The file
// name is used in messages and nothing is opened here.
BoardLoadResult ParseBoard(std::string_view text, const std::string& fileName) {
    // Checked here as well as on reading, since a caller may pass text that did not come from
    // ReadBoardText.
    if (text.size() > BoardLimits::maxFileBytes)
        return Refused(fileName, "", eng::Format("the file is larger than {0} bytes", BoardLimits::maxFileBytes));
    // The parser takes a NUL byte for the end of the text and would let
    // whatever follows it pass unread.
    if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos)
        return Refused(fileName, LineAndColumn(text, nul), "a NUL byte; nothing may follow the JSON value");
    // Declared before the parser, which keeps a reference to it.
    Json root;
    PositionedParser parser(root);
    bool parsed = false;
    try {
        // The library's defaults apply: comments are errors, and so is anything but white space
        // after the value.
        parsed = Json::sax_parse(text.begin(), text.end(), &parser);
    } catch (const Json::exception& e) {
        // Covers errors the library throws instead of reporting through parse_error; these carry
        // no byte position, so the place stays empty.
        return Refused(fileName, "", SyntaxProblem(e.what()));
    }
    if (!parser.structural.empty()) return Refused(fileName, parser.structuralPlace, parser.structural);
    if (!parsed || parser.failed) {
        // The library's count is one past the character, so 8 becomes offset 7. The test for 0
        // keeps the unsigned subtraction from wrapping.
        const std::size_t byte = parser.byte > 0 ? parser.byte - 1 : 0;
        return Refused(fileName, LineAndColumn(text, byte), SyntaxProblem(parser.message));
    }
    BoardLoadResult result;
    try {
        Reader reader(result.warnings, fileName);
        result.board = reader.Board(root);
    } catch (const Refusal& refusal) {
        result.board.reset();
        // The Reader may have warned about an earlier group before it met the error, and a refused
        // board reports the error alone.
        result.warnings.clear();
        result.error = BoardProblem{fileName, refusal.place, refusal.problem};
    } catch (const Json::exception& e) {
        // Every access above is checked first; this only keeps a missed case
        // from leaving the loader.
        result.board.reset();
        result.warnings.clear();
        result.error = BoardProblem{fileName, "", std::string("unexpected content: ") + e.what()};
    }
    return result;
}

// The return value is the problem, so an empty optional means success. The text is cleared first
// and is therefore empty after a failure.
std::optional<BoardProblem> ReadBoardText(const std::filesystem::path& path, std::string& text) {
    const std::string file = path.filename().string();
    text.clear();
    eng::FileReading read = eng::ReadRegularFile(path, BoardLimits::maxFileBytes);
    // The reader's error continues the sentence begun here. The problem carries the file name
    // without its folder, as the parser's errors do.
    if (!read.ok()) return BoardProblem{file, "", "the file " + read.error};
    text = std::move(read.content);
    return std::nullopt;
}

BoardLoadResult LoadBoardFile(const std::filesystem::path& path) {
    std::string text;
    // An unreadable file and a malformed one reach the caller in the same form of result.
    if (std::optional<BoardProblem> problem = ReadBoardText(path, text)) {
        BoardLoadResult refused;
        refused.error = std::move(problem);
        return refused;
    }
    return ParseBoard(text, path.filename().string());
}

// Adds up the pegs here and in all nested groups: 3 at the top, a group of 2 and a group of 1
// inside that make 6. The recursion goes as deep as the groups are nested, which the Reader limits
// for boards it has read.
int CountPegs(const BoardContent& content) {
    int count = static_cast<int>(content.pegs.size());
    for (const BoardGroup& group : content.groups) count += CountPegs(group.content);
    return count;
}

}  // namespace pegfall
