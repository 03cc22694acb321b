#pragma once
// The busiest moment the game reaches, as the benchmarks of the whole game set it up: wave 25 in
// play, five mousetraps bought and 75 mice of every kind out on the table at once.
#include <iterator>
#include <string>

#include "engine/math/vec.h"
#include "game/main.h"
#include "game/main_probe.h"

namespace bench {

// The mix of the busiest wave, repeated over its mice.
inline constexpr game::Kind BUSIEST_KINDS[] = {
    game::Kind::GREY, game::Kind::GREY, game::Kind::RUNNER, game::Kind::HELMET,
    game::Kind::RAT,  game::Kind::GREY, game::Kind::KING};
inline constexpr int BUSIEST_MICE = 75;

// The kind of the busiest wave's i-th mouse.
inline game::Kind busiest_kind(int i) {
  return BUSIEST_KINDS[i % std::size(BUSIEST_KINDS)];
}

// A benchmark runs from its build folder: the game's data files are found in the project's.
inline void use_project_files(game::Main& main) {
  main.layout_path = std::string(TARVOLINE_PROJECT_DIR) + "/" + main.layout_path;
  main.trap_model = std::string(TARVOLINE_PROJECT_DIR) + "/" + main.trap_model;
}

// Starts a game on a started Main and fills the table: five traps, wave 25 with nothing left to
// come (the spawner stopped) and all its mice spawned around the rim at once.
inline void fill_busiest_wave(game::Main& main) {
  game::MainProbe probe(main);
  main.start_game();
  for (int i = 0; i < 5; ++i) {
    probe.stage().gs = game::Main::GS::CARDS;
    probe.upgrades().on_upgrade(game::Upgrade::TRAP);
  }
  probe.waves().start_wave(25);
  probe.waves().to_spawn.clear();
  probe.waves().spawn_t = 1e9;
  for (int i = 0; i < BUSIEST_MICE; ++i)
    probe.waves().spawn(busiest_kind(i), probe.stage().rng.randf() * eng::TAU);
}

}  // namespace bench
