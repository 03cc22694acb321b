#pragma once
// The four global services, created by the application before the main scene in this order:
// Game, Sfx, Net, Ads. Everything reaches them through this one object, so a test can make a
// fresh set.
namespace game {

class Game;
class Sfx;
class Net;
class Ads;

struct Services {
  Game* game = nullptr;
  Sfx* sfx = nullptr;
  Net* net = nullptr;
  Ads* ads = nullptr;
};

}  // namespace game
