/*
 * Gives the self-check tour its reads and controls by forwarding each call to the live game,
 * either to Main's own methods or through the probe to the parts behind them. Nothing is cached
 * here, so a query made after a driving call sees the state that call left. The helpers that take
 * a mouse are static and work from that mouse alone. The scene-building calls act on the same wave
 * queue, run and slipper that the readers report on.
 */
#include "game/autotest_access.h"

#include "game/cheese.h"
#include "game/game.h"
#include "game/hud.h"
#include "game/main.h"
#include "game/mouse.h"
#include "game/slipper.h"
#include "game/world.h"

namespace game {

Game& TourAccess::game() const {
  return probe_.stage().game();
}
World& TourAccess::world() const {
  // The pointer is dereferenced without a test, so the world must exist before this getter, or the
  // cheese and camera getters, is used.
  return *main_.world();
}
Cheese& TourAccess::cheese() const {
  return *main_.world()->cheese;
}
eng::Camera& TourAccess::camera() const {
  return *main_.world()->camera;
}
Hud& TourAccess::hud() const {
  return *main_.hud();
}

GS TourAccess::gs() const {
  return main_.state();
}
bool TourAccess::paused() const {
  return main_.paused();
}
int64_t TourAccess::wave() const {
  return probe_.run().wave;
}
int64_t TourAccess::score() const {
  return probe_.run().score;
}
int64_t TourAccess::wave_start_score() const {
  return probe_.run().wave_start_score;
}
int64_t TourAccess::kills() const {
  return probe_.run().stats[Stat::KILLS];
}
int64_t TourAccess::slams() const {
  return probe_.run().stats[Stat::SLAMS];
}
int64_t TourAccess::trap_kills() const {
  return probe_.run().stats[Stat::TRAP_KILLS];
}

eng::Json TourAccess::stats() const {
  eng::Json j = eng::Json::object();
  // Keys and values are matched by index alone: STAT_KEYS[i] names values[i]. Reordering one
  // without the other would put numbers under the wrong names.
  for (size_t i = 0; i < STAT_KEYS.size(); ++i) j[STAT_KEYS[i]] = probe_.run().stats.values[i];
  return j;
}

int64_t TourAccess::upgrade_level(Upgrade u) const {
  return probe_.run().upgrades[u];
}
size_t TourAccess::trap_count() const {
  return probe_.upgrades().traps.size();
}
std::vector<eng::Vec3> TourAccess::armed_traps() const {
  std::vector<eng::Vec3> out;
  // Traps that are not armed stay in the list but are left out here, so the result can be shorter
  // than trap_count(): three traps with one sprung give a count of 3 and two positions.
  for (const auto& t : probe_.upgrades().traps)
    if (t.armed) out.push_back(t.node->position());
  return out;
}
double TourAccess::cooldown() const {
  return probe_.slams().cooldown;
}
bool TourAccess::slipper_busy() const {
  return probe_.stage().slipper->busy();
}
const std::vector<SpawnEntry>& TourAccess::to_spawn() const {
  // This is a reference to the live queue, not a snapshot. clear_to_spawn() and add_to_spawn()
  // change it under the caller, so do not keep an iterator or element reference across them.
  return probe_.waves().to_spawn;
}
double TourAccess::spawn_t() const {
  return probe_.waves().spawn_t;
}
std::string TourAccess::revive_mode() const {
  return probe_.saved().revive_mode();
}
int TourAccess::run_saves() const {
  return probe_.saved().run_saves;
}

std::vector<Mouse*> TourAccess::alive_mice() const {
  return main_.alive_mice();
}

std::vector<Mouse*> TourAccess::mice_in_holder() const {
  std::vector<Mouse*> out;
  eng::Node3D* holder = probe_.stage().mice_node;
  for (size_t i = 0; i < holder->child_count(); ++i) {
    auto* m = dynamic_cast<Mouse*>(holder->child(i));
    // The holder may have children that are not mice, which the cast turns into null. Mice already
    // queued for removal are skipped too, while dying ones not yet queued still count.
    if (m && !m->is_queued_for_removal()) out.push_back(m);
  }
  return out;
}

Kind TourAccess::kind(const Mouse& m) {
  return m.kind;
}
std::string TourAccess::kind_name(const Mouse& m) {
  return std::string(kind_of(m.kind).id);
}
int TourAccess::state_number(const Mouse& m) {
  // The number is the raw enumerator value, so it shifts if the states are reordered.
  return int(m.state);
}
bool TourAccess::hopping(const Mouse& m) {
  return m.state == Mouse::S::HOP;
}
bool TourAccess::running(const Mouse& m) {
  return m.state == Mouse::S::RUN;
}
eng::Vec3 TourAccess::position(const Mouse& m) {
  return m.position();
}
eng::Vec3 TourAccess::lead_point(const Mouse& m, double ahead) {
  // Extrapolates in a straight line along the current heading: a speed of 2 looked at 0.08 s ahead
  // gives a point 0.16 further on. Turns and stops in between are not foreseen.
  return m.position() + m.fwd() * (m.speed * ahead);
}
std::string TourAccess::hit(Mouse& m, eng::Vec3 from) {
  static const char* const NAMES[] = {"", "stun", "helmet", "hurt", "kill"};
  // The result of the hit is used directly as an index, so NAMES must follow the order of that
  // enum, and a new outcome needs its own entry here.
  return NAMES[size_t(m.hit(from))];
}

void TourAccess::start_game() {
  main_.start_game();
}
void TourAccess::click(eng::Vec2 screen) {
  main_.click(screen);
}
void TourAccess::to_menu() {
  main_.to_menu();
}
void TourAccess::on_play() {
  probe_.on_play();
}
void TourAccess::set_paused(bool v) {
  main_.set_paused(v);
}
void TourAccess::on_revive_pressed() {
  probe_.saved().on_revive_pressed();
}

void TourAccess::start_wave(int64_t n) {
  probe_.waves().start_wave(n);
}
Mouse* TourAccess::spawn(Kind kind, double angle) {
  return probe_.waves().spawn(kind, angle);
}
void TourAccess::clear_to_spawn() {
  // Drops only the entries still waiting; mice already brought in stay on the table.
  probe_.waves().to_spawn.clear();
}
void TourAccess::add_to_spawn(const SpawnEntry& e) {
  probe_.waves().to_spawn.push_back(e);
}
std::vector<UpgradeOption> TourAccess::upgrade_options() {
  return probe_.upgrades().options();
}
void TourAccess::on_upgrade(Upgrade u) {
  probe_.upgrades().on_upgrade(u);
}
void TourAccess::set_upgrade_level(Upgrade u, int64_t level) {
  // Writes the level straight into the run without going through on_upgrade(), so nothing that
  // handler does besides is triggered.
  probe_.run().upgrades[u] = level;
}
void TourAccess::set_slipper_radius(double r) {
  probe_.stage().slipper->set_radius(r);
}
double TourAccess::base_radius() {
  return Upgrades::BASE_RADIUS;
}

}  // namespace game
