#pragma once
// The player's profile, options, achievements and texts. (Being filled in: the options below
// are what the other services read already.)
namespace game {

class Game {
 public:
  bool sound_on = true;  // sound effects
  bool music_on = true;  // music
};

}  // namespace game
