#pragma once
// The game's scenes, by the names and build indices the platform and the
// score summary load them with.

namespace game {

struct SceneNames {
    static const char* const StartMenu;
    static const char* const Game;
    static const char* const Progression;
    static const char* const Lobby;
    static const char* const ProgressionRoom;
};

struct SceneIndices {
    static constexpr int StartMenu = 0;
    static constexpr int Game = 1;
    // The score summary loads the progression scene by this index.
    static constexpr int Progression = 2;
    static constexpr int Lobby = 3;
    static constexpr int ProgressionRoom = 4;
};

}  // namespace game
