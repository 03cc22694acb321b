/*
 * Passes the rules' calls on to the mouse crowd and the sound service; with no sound service set,
 * both sound calls do nothing.
 */
#include "game/stage.h"

#include "game/mouse_crowd.h"
#include "game/sfx.h"

namespace game {

std::vector<Mouse*> Stage::alive_mice() const {
  return game::alive_mice(*mice_node);
}

void Stage::play(const std::string& name, double vol_db, double pitch) const {
  if (services.sfx) services.sfx->play(name, vol_db, pitch);
}

void Stage::play_var(const std::string& name, double vol_db, double spread) const {
  if (services.sfx) services.sfx->play_var(name, vol_db, spread);
}

}  // namespace game
