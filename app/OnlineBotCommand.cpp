/*
 * Reads the options of a headless bot run against a tournament server, starts it and reports each
 * match as a line of JSON. The run starts only when the options are complete and the data folder
 * resolves. In a build without PEGFALL_ONLINE the command exists but answers every call with a
 * usage error and 2.
 */
#include "app/OnlineBotCommand.h"

#include <charconv>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/storage/DataFolder.h"
#ifdef PEGFALL_ONLINE
#include "game/tournament/OnlineBot.h"
#endif

namespace app {

const char* const kOnlineBotUsage =
    "online-bot --server URL --data-dir DIR [--name NAME] [--style N] [--matches M]\n"
    "           [--deadline SECONDS] [--no-wait-verdicts] [--real-time]\n"
    "                       play M matches (default 1) against a tournament server with\n"
    "                       the random bot through the networked platform, headless;\n"
    "                       one JSON line per match, exit 0 once all were verified;\n"
    "                       --real-time plays at a person's speed (for servers that\n"
    "                       hold submissions to the clock, as scripts/serve's does)\n";

bool IsServerUrl(const std::string& url) {
    // The prefix test also rules out an empty string, which url.back() below could not take.
    if (url.size() > 200 || !(url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0)) return false;
    if (url.back() == '/') return false;
    // Only the bytes 0x21 to 0x7E pass, so spaces, control characters and every byte of a
    // non-ASCII letter are refused.
    for (unsigned char c : url)
        if (c <= 0x20u || c >= 0x7Fu) return false;
    return url.size() > 8;
}

int RunOnlineBotCommand(const std::vector<std::string>& args, const std::string& generalDataDir) {
    auto usage = [](const std::string& problem) {
        std::fprintf(stderr, "pegfall online-bot: %s\nusage: pegfall %s", problem.c_str(), kOnlineBotUsage);
        return 2;
    };
#ifndef PEGFALL_ONLINE
    (void)args;
    (void)generalDataDir;
    return usage("this build has no networked platform (libcurl was missing)");
#else
    pegfall::OnlineBotDef def;
    // --data-dir is a general option, taken wherever it stands on the line.
    std::string dataDir = generalDataDir;
    // The whole text must be the number and lie within the bounds, which are themselves allowed:
    // 12x stops short of the end, and a number too large for long long comes back as an error, so
    // both are refused.
    auto whole = [](const std::string& text, long long low, long long high, long long& out) {
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
        return !text.empty() && error == std::errc() && end == text.data() + text.size() && out >= low && out <= high;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // The two flags come first because everything below takes the next argument as a value.
        if (a == "--no-wait-verdicts") {
            def.waitVerdicts = false;
            continue;
        }
        if (a == "--real-time") {
            def.realTime = true;
            continue;
        }
        if (i + 1 >= args.size()) return usage("option " + a + " needs a value");
        const std::string& value = args[++i];
        long long number = 0;
        if (a == "--server") {
            if (!IsServerUrl(value)) return usage("--server needs an http:// or https:// address, not '" + value + "'");
            def.server = value;
        } else if (a == "--data-dir") {
            dataDir = value;
        } else if (a == "--name") {
            def.name = value;
        } else if (a == "--style") {
            // With 0 as the lower bound, the cast to unsigned below cannot change the number.
            if (!whole(value, 0, INT64_MAX, number)) return usage("--style needs a whole number");
            def.style = static_cast<uint64_t>(number);
        } else if (a == "--matches") {
            if (!whole(value, 1, 10000, number)) return usage("--matches needs a count from 1 to 10000");
            def.matches = static_cast<int>(number);
        } else if (a == "--deadline") {
            if (!whole(value, 1, 86400, number)) return usage("--deadline needs seconds from 1 to 86400");
            def.deadlineSeconds = static_cast<double>(number);
        } else {
            return usage("unknown option '" + a + "'");
        }
    }
    // Tests the values and not the arguments, since the data folder may have come in through
    // generalDataDir.
    if (def.server.empty() || dataDir.empty()) return usage("--server and --data-dir are needed");
    const std::optional<std::filesystem::path> folder = eng::DataFolder::Resolve(dataDir);
    if (!folder) return usage("cannot use the data folder " + dataDir);
    def.dataFolder = *folder;
    eng::Log::SetStderrEnabled(false);
    const pegfall::OnlineBotResult result = pegfall::RunOnlineBot(def);
    // A run that did not finish fails even if every match it reports was verified.
    bool allVerified = result.finished;
    for (const pegfall::OnlineBotMatch& m : result.matches) {
        nlohmann::json line = {{"player", result.player}, {"match", m.match},   {"pool", m.pool},
                               {"seed", m.seed},          {"claimed", m.claimed}, {"state", m.state},
                               {"serverState", m.serverState}};
        // A negative score stands for none and is left out of the line; 0 is a score and is
        // printed.
        if (m.verifiedScore >= 0) line["verifiedScore"] = m.verifiedScore;
        if (!m.reason.empty()) line["reason"] = m.reason;
        std::printf("%s\n", line.dump().c_str());
        // One match in another state is enough for exit code 1, but the remaining lines are still
        // printed.
        if (m.serverState != "verified") allVerified = false;
    }
    if (!result.problem.empty()) std::fprintf(stderr, "pegfall online-bot: %s\n", result.problem.c_str());
    return allVerified ? 0 : 1;
#endif
}

}  // namespace app
