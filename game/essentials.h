#pragma once
// The files the game cannot run without: the font, the kitchen layout, the models of the cheese,
// the mice and the slipper, and the game's shaders. Start-up checks them all before the window
// opens, so a missing or damaged one stops the game with one clear message instead of leaving
// blank buttons or an invisible cheese. What the game can lose (a sound, the music) is not here:
// it is named on standard error where it is loaded, and the game goes on.
#include <string>
#include <vector>

namespace game {

// The essential files, relative to the project folder.
std::vector<std::string> essential_files();

// "" when every essential file is there and usable; otherwise one line naming the first that is
// not and why ("assets/models/cheese.glb: No such file or directory").
std::string missing_essential();

}  // namespace game
