#pragma once
// The game's music: two calm menu tunes (their names begin with "menu", which is how the
// game tells them apart) and three livelier ones for play.
#include <string>
#include <vector>

#include "tools/musicgen/song.h"

namespace music {

const std::vector<Song>& tracks();

// The track with that name, or nullptr.
const Song* find_track(const std::string& name);

}  // namespace music
