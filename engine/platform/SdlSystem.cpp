/*
 * Answers the engine's questions about locales, the data folder and URLs through SDL, passing on
 * SDL's own error text when a folder or URL request fails.
 */
#include "engine/platform/System.h"

#include <SDL.h>

namespace eng::system {

std::vector<std::string> PreferredLocales() {
    std::vector<std::string> tags;
    if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
        // An entry with a null language ends SDL's array; a null country leaves the tag as the
        // bare language.
        for (const SDL_Locale* entry = locales; entry->language != nullptr; ++entry) {
            std::string tag = entry->language;
            if (entry->country != nullptr) tag += std::string("-") + entry->country;
            tags.push_back(std::move(tag));
        }
        // One call frees the whole array with its strings, which the tags have copied by now.
        SDL_free(locales);
    }
    return tags;
}

std::optional<std::filesystem::path> UserDataFolder(const char* organisation, const char* application,
                                                    std::string& error) {
    // SDL_GetPrefPath needs no SDL_Init; it creates the folder itself.
    char* path = SDL_GetPrefPath(organisation, application);
    if (path == nullptr) {
        error = SDL_GetError();
        return std::nullopt;
    }
    std::filesystem::path folder(path);
    SDL_free(path);
    return folder;
}

bool OpenUrl(const std::string& url, std::string& error) {
    if (SDL_OpenURL(url.c_str()) == 0) return true;
    error = SDL_GetError();
    return false;
}

}  // namespace eng::system
