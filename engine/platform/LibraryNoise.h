#pragma once
// Keeps what system libraries print to the standard error while a device is
// opened (the sound library's probe of every card it knows, a display
// library's complaint about the environment) off the player's terminal. The
// game's own log says what matters in its own words: which device is used,
// or that there is none and why.
//
//   std::string said;
//   { LibraryNoise quiet(said); SDL_InitSubSystem(SDL_INIT_AUDIO); }
//   // `said` holds what the libraries printed meanwhile.

#include <string>

namespace eng {

class LibraryNoise {
public:
    // From here on, the process's standard error goes into a temporary file.
    explicit LibraryNoise(std::string& said);
    // Restores the standard error and hands over what was written meanwhile.
    ~LibraryNoise();
    LibraryNoise(const LibraryNoise&) = delete;
    LibraryNoise& operator=(const LibraryNoise&) = delete;

    // The last non-empty line of a library's text (for a log line's detail).
    static std::string LastLine(const std::string& said);

private:
    std::string& said_;
    int saved_ = -1;
    int capture_ = -1;
};

}  // namespace eng
