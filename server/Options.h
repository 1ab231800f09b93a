/*
 * Starts from a table of defaults, which also fixes the accepted option names, then overlays the
 * command line and, for an empty db, the environment. Values stay text until a caller asks for
 * one; Whole checks through Number, so a bad number surfaces at that call as
 * std::invalid_argument.
 */
#pragma once
// The command-line options of the server and the worker: "--name value"
// pairs, each checked, with the database named by --db or PEGFALL_DB.

#include <cstdlib>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>

namespace pegserver {

class Options {
public:
    // Throws std::invalid_argument naming the option at fault.
    Options(int argc, char** argv, const std::map<std::string, std::string>& defaults) : values(defaults) {
        for (int i = 1; i < argc; ++i) {
            const std::string name = argv[i];
            if (name.rfind("--", 0) != 0 || !values.count(name.substr(2)))
                throw std::invalid_argument("unknown option " + name);
            if (i + 1 >= argc) throw std::invalid_argument("option " + name + " needs a value");
            // Takes the next argument whatever it looks like, and a repeated option overwrites the
            // earlier value.
            values[name.substr(2)] = argv[++i];
        }
        // The count test keeps operator[] from adding a db entry where the defaults have none.
        if (values.count("db") && values["db"].empty())
            if (const char* env = std::getenv("PEGFALL_DB")) values["db"] = env;
    }
    std::string Text(const std::string& name) const { return values.at(name); }
    double Number(const std::string& name, double low, double high) const {
        const std::string& text = values.at(name);
        size_t used = 0;
        double value = 0.0;
        try {
            value = std::stod(text, &used);
        } catch (const std::exception&) {
            used = 0;
        }
        // `used` rejects trailing text such as "12x", and the negated comparison also rejects NaN.
        if (used != text.size() || text.empty() || !(value >= low && value <= high))
            throw std::invalid_argument("--" + name + " needs a number from " + std::to_string(low) + " to " +
                                        std::to_string(high) + ", not '" + text + "'");
        return value;
    }
    int Whole(const std::string& name, int low, int high) const {
        const double value = Number(name, low, high);
        // The range check has already run, so the value fits an int; 2.5 fails and "1e3" passes as
        // 1000.
        if (value != static_cast<int>(value)) throw std::invalid_argument("--" + name + " needs a whole number");
        return static_cast<int>(value);
    }

private:
    std::map<std::string, std::string> values;
};

}  // namespace pegserver
