#pragma once
// `pegfall online-bot`: bot players against a tournament server, headless.

#include <string>
#include <vector>

namespace app {

extern const char* const kOnlineBotUsage;
int RunOnlineBotCommand(const std::vector<std::string>& args, const std::string& generalDataDir);
// A server address as the options take it: http:// or https://, at most 200
// characters, no spaces or control characters, no trailing slash.
bool IsServerUrl(const std::string& url);

}  // namespace app
