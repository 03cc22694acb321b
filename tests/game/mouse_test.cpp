// The mice, stepped headless on a table with the usual cheese wedge (pointing towards -z).
#include <cmath>
#include <string>
#include <vector>

#include "engine/gfx/mesh_instance.h"
#include "engine/math/vec.h"
#include "game/mouse_kinds.h"
#include "game/mouse_look.h"
#include "game/mouse_steer.h"
#include "tests/game/actors_fixture.h"

namespace game {
namespace {

using eng::Vec3;

// Height is left out because mouths and feet are compared with the cheese's radius, which is
// measured along the table.
double flat_len(Vec3 v) {
  return std::hypot(v.x, v.z);
}

class MouseTest : public ActorsTable {};

// ---- hits --------------------------------------------------------------------------------

struct HitSequence {
  Kind kind;
  // The expected answers to consecutive hits; the last one is the kill.
  std::vector<Hit> results;
};

std::vector<HitSequence> hit_sequences() {
  // Eleven hurts and then the kill use up the king's 12 hit points.
  std::vector<Hit> king(11, Hit::HURT);
  king.push_back(Hit::KILL);
  return {{game::Kind::GREY, {Hit::KILL}},
          {game::Kind::RUNNER, {Hit::KILL}},
          {game::Kind::HELMET, {Hit::HELMET, Hit::KILL}},
          {game::Kind::RAT, {Hit::HURT, Hit::HURT, Hit::KILL}},
          {game::Kind::KING, king}};
}

TEST_F(MouseTest, EachKindAnswersItsHitSequenceThenNothingOnceDead) {
  for (const HitSequence& seq : hit_sequences()) {
    SCOPED_TRACE(kind_of(seq.kind).id);
    Mouse* m = spawn(seq.kind);
    // The hop takes half a second, so 0.6 s is enough for any kind to be on the table.
    run(0.6);  // landed
    for (size_t i = 0; i < seq.results.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(m->hit(m->position()), seq.results[i]);
      bool last = i + 1 == seq.results.size();
      EXPECT_EQ(m->alive(), !last);
      EXPECT_EQ(m->state, last ? Mouse::S::DEAD : Mouse::S::STUN);
      // This pause is shorter than the stuns of a rat (0.65 s) and a helmet mouse (0.5 s), so
      // their next hit lands while they are still stunned. A stun gives no protection.
      run(0.05);
    }
    int hp = m->hp;
    EXPECT_EQ(m->hit(m->position()), Hit::NONE);
    EXPECT_EQ(m->hp, hp);
    // The shockwave form of a hit must be ignored by the dead as well.
    EXPECT_EQ(m->hit(m->position(), true), Hit::NONE);
  }
}

TEST_F(MouseTest, HelmetHitLeavesOneHitPointAndAShortStun) {
  Mouse* m = spawn(game::Kind::HELMET);
  run(0.6);
  ASSERT_TRUE(m->has_helmet);
  EXPECT_EQ(m->hit(m->position()), Hit::HELMET);
  EXPECT_FALSE(m->has_helmet);
  // A helmet mouse starts with 2 points, so the blow that knocks the helmet off costs one and the
  // next one kills.
  EXPECT_EQ(m->hp, 1);
  EXPECT_DOUBLE_EQ(m->stun_t, 0.5);
  EXPECT_NEAR(m->push.length(), 1.0, 1e-12);
}

TEST_F(MouseTest, HelmetHitThrowsTheHelmetOffAndStunsUnderStars) {
  Mouse* m = spawn(game::Kind::HELMET);
  run(0.6);
  ASSERT_NE(m->hat, nullptr);
  // The pointer is taken before the hit because the hat no longer holds the helmet afterwards. The
  // node itself lives on under the effects layer, so it may still be read.
  eng::Node* helmet = m->hat->find("helmet");
  ASSERT_NE(helmet, nullptr);
  EXPECT_EQ(m->hit(m->position() + Vec3{0, 0, -1}), Hit::HELMET);
  EXPECT_EQ(helmet->parent(), fx) << "handed to the effects layer to tumble away";
  EXPECT_EQ(m->hat->find("helmet"), nullptr);
  EXPECT_NE(m->find("stars"), nullptr);
}

TEST_F(MouseTest, AMouseHandedNoHooksDropsItsHelmetAndDiesWithoutEffects) {
  auto* m = mice->add<Mouse>();
  // The fixture's spawn is bypassed so that setup gets none of its optional hooks. The hit, the
  // death and the removal all have to work without them.
  m->setup(Kind::HELMET, world, 0.0, 1.0);  // no effects layer, no sound, nobody hears it eat
  run(0.6);
  ASSERT_NE(m->hat, nullptr);
  eng::Node* helmet = m->hat->find("helmet");
  ASSERT_NE(helmet, nullptr);
  EXPECT_EQ(m->hit(m->position()), Hit::HELMET);
  // Removal is only queued here, so the node can still be asked. After the next run the pointer
  // must not be used.
  EXPECT_TRUE(helmet->is_queued_for_removal()) << "nothing to tumble it away: it just goes";
  EXPECT_EQ(m->find("stars"), nullptr);
  run(0.6);
  EXPECT_EQ(m->hit(m->position()), Hit::KILL);
  // The mouse deletes itself at the end of its death, which would leave a raw pointer dangling.
  // The handle turns false instead.
  eng::Handle<Mouse> gone(m);
  run(0.7);
  EXPECT_FALSE(gone) << "the mouse still removes itself";
  EXPECT_EQ(fx->child_count(), 0u);
  EXPECT_EQ(nibbles, 0);
}

TEST_F(MouseTest, ShockwaveStunLeavesTheHelmetAndHitPoints) {
  Mouse* m = spawn(game::Kind::HELMET);
  run(0.6);
  // The second argument marks a shockwave: it stuns and pushes at half the strength of a helmet
  // hit, and takes neither points nor helmet.
  EXPECT_EQ(m->hit(m->position() + Vec3{1, 0, 0}, true), Hit::STUN);
  EXPECT_TRUE(m->has_helmet);
  EXPECT_EQ(m->hp, 2);
  EXPECT_EQ(m->state, Mouse::S::STUN);
  EXPECT_DOUBLE_EQ(m->stun_t, 1.2);
  EXPECT_NEAR(m->push.x, -0.5, 1e-12);  // away from the slam
  run(1.3);
  EXPECT_EQ(m->state, Mouse::S::RUN);
  EXPECT_EQ(m->hit(m->position()), Hit::HELMET);  // the helmet still takes the first real hit
}

TEST_F(MouseTest, KnockDirectionIsAwayFromTheSlamOrBackwardsWhenOnTheMouse) {
  Mouse* m = spawn(game::Kind::RAT);
  run(0.6);
  // A slam exactly on the mouse gives no direction to push in, so the mouse goes against its own
  // facing. The facing is read before the hit changes anything.
  Vec3 back = -m->fwd();
  EXPECT_EQ(m->hit(m->position()), Hit::HURT);
  EXPECT_NEAR(m->push.x, back.x * 1.2, 1e-12);
  EXPECT_NEAR(m->push.z, back.z * 1.2, 1e-12);
  EXPECT_DOUBLE_EQ(m->stun_t, 0.65);

  Vec3 p = m->position();
  // The offset is flattened before it is normalized, so the push keeps its full 1.2 along z. If
  // the height of 0.3 counted, z would get only about -1.03.
  EXPECT_EQ(m->hit(p + Vec3{0, 0.3, 0.5}), Hit::HURT);  // only the horizontal offset counts
  EXPECT_NEAR(m->push.x, 0, 1e-12);
  EXPECT_NEAR(m->push.y, 0, 1e-12);
  EXPECT_NEAR(m->push.z, -1.2, 1e-12);
}

TEST_F(MouseTest, HurtSlideDiesAwayAfterCarryingTheMouseAboutAThirdOfAUnit) {
  Mouse* m = runner_at(game::Kind::RAT, {3, 0.005, 0}, 0);
  EXPECT_EQ(m->hit({2, 0, 0}), Hit::HURT);
  run(0.63);  // the push is spent after 0.6 s; the stun lasts 0.65 s
  // The push falls evenly from 1.2 to 0 over 0.6 s, so the slide covers half of 1.2 * 0.6 = 0.36.
  // The stun outlasts it, and no running is mixed into the distance.
  EXPECT_NEAR(m->position().x - 3, 0.36, 0.01);
  EXPECT_NEAR(m->push.length(), 0, 1e-12);
}

TEST_F(MouseTest, MouseHitInMidHopLandsOnTheTableWhenItsSlideBegins) {
  Mouse* m = spawn(game::Kind::GREY, 0.4);
  run(0.1);
  ASSERT_EQ(m->state, Mouse::S::HOP);
  // The mouse must still be outside the rim here, or the clamping checked below would have nothing
  // to do.
  ASSERT_FALSE(world->on_table(m->position().x, m->position().z, TABLE_MARGIN));
  EXPECT_EQ(m->hit(m->position() + Vec3{-1, 0, 0}), Hit::KILL);  // a grey dies at once
  Mouse* rat = spawn(game::Kind::RAT, 0.4);
  run(0.1);
  Vec3 before = rat->position();
  EXPECT_EQ(rat->hit(before + Vec3{-1, 0, 0}), Hit::HURT);
  tree.step(DT);
  Vec3 p = rat->position();
  // The arc's height is dropped on the first frame of the slide; a stunned mouse does not finish
  // its hop.
  EXPECT_DOUBLE_EQ(p.y, World::ground_y(p.x, p.z));
  // The table is an ellipse. A point lies on the shrunken rim when x / ax and z / az, squared and
  // added, make 1.
  double ax = world->table_rx - TABLE_MARGIN, az = world->table_rz - TABLE_MARGIN;
  EXPECT_NEAR(std::hypot(p.x / ax, p.z / az), 1.0, 1e-9);  // pulled onto the shrunken rim
  // ... along the line to the centre.
  Vec3 slid = before + Vec3{1.2 * DT, 0, 0};
  EXPECT_NEAR(std::atan2(p.z, p.x), std::atan2(slid.z, slid.x), 1e-9);
}

// ---- death -------------------------------------------------------------------------------

TEST_F(MouseTest, KilledMouseIsDeadAtOnceFlattenedAndRemovedAfterItsPuff) {
  Mouse* m = spawn(game::Kind::GREY);
  run(0.6);
  // The handle tells afterwards whether the mouse still exists; m may only be used while it does.
  eng::Handle<Mouse> h = m->handle<Mouse>();
  double sc = m->sc;
  EXPECT_EQ(m->hit(m->position()), Hit::KILL);
  EXPECT_FALSE(m->alive());
  run(0.3);
  ASSERT_TRUE(h);
  // The corpse is squashed to 13 % of its height and widened by 45 %, both on top of the mouse's
  // own drawn size.
  EXPECT_NEAR(m->model->scale().y, 0.13 * sc, 1e-9);
  EXPECT_NEAR(m->model->scale().x, 1.45 * sc, 1e-9);
  run(0.29);
  EXPECT_TRUE(h) << "still on the table 0.59 s after death";
  run(0.04);
  EXPECT_FALSE(h) << "gone 0.63 s after death";
  EXPECT_EQ(mice->child_count(), 0u);
}

TEST_F(MouseTest, DeathEndsInAPuffAndAGhostUnlessTheMouseIsRemovedFirst) {
  auto count = [&](const char* name) {
    int n = 0;
    // Only direct children with the given name count, so other effects left in the layer by the
    // hit don't matter.
    for (size_t i = 0; i < fx->child_count(); ++i) n += fx->child(i)->name() == name;
    return n;
  };
  Mouse* early = spawn(game::Kind::GREY);
  run(0.6);
  early->hit(early->position());
  run(0.3);
  early->queue_free();  // the board is cleared mid-death
  // Together with the 0.3 s before removal this passes the moment the puff would have come. The
  // end effects must therefore depend on the mouse still being there.
  run(0.5);
  EXPECT_EQ(count("ghost") + count("puff"), 0) << "a removed mouse's death effects never come";

  Mouse* m = spawn(game::Kind::GREY);
  run(0.6);
  m->hit(m->position());
  run(0.59);
  EXPECT_EQ(count("ghost"), 0);
  EXPECT_EQ(count("puff"), 0);
  run(0.04);
  EXPECT_EQ(count("ghost"), 1);
  EXPECT_EQ(count("puff"), 1);
}

TEST_F(MouseTest, PartsShareTheMiceMaterialsAndOnlyTheLivingWearTheSilhouette) {
  Mouse* m = spawn(game::Kind::RAT);
  // A part may be a mesh itself or a plain node with the mesh among its direct children. The loop
  // takes the first mesh it finds, and a missing part gives null.
  auto mesh_of = [&](const char* part) {
    eng::Node* n = m->model->find(part);
    auto* mi = dynamic_cast<eng::MeshInstance*>(n);
    for (size_t i = 0; !mi && n && i < n->child_count(); ++i)
      mi = dynamic_cast<eng::MeshInstance*>(n->child(i));
    return mi;
  };
  for (const char* part : {"body", "head", "leg_fl", "leg_br", "tail"}) {
    SCOPED_TRACE(part);
    ASSERT_NE(mesh_of(part), nullptr) << "the rat model has every part";
  }
  // These compare pointers: the parts must use the very same material objects as the other mice,
  // not equal copies.
  EXPECT_EQ(mesh_of("body")->material_override, mouse_fur_material());
  EXPECT_EQ(mesh_of("leg_br")->material_override, mouse_fur_material());
  EXPECT_EQ(mesh_of("tail")->material_override, mouse_tail_material());
  EXPECT_EQ(mesh_of("body")->extra_pass, mouse_silhouette_material());
  EXPECT_EQ(mesh_of("head")->extra_pass, mouse_silhouette_material());
  EXPECT_EQ(mesh_of("tail")->extra_pass, nullptr);

  m->trap_kill();
  // The silhouette goes at the moment of death, before any frame is stepped.
  EXPECT_EQ(mesh_of("body")->extra_pass, nullptr);
  EXPECT_EQ(mesh_of("head")->extra_pass, nullptr);
}

TEST_F(MouseTest, TrapKillsWhateverTheHitPointsButLeavesTheDeadAlone) {
  Mouse* king = spawn(game::Kind::KING);
  run(0.6);
  king->trap_kill();
  EXPECT_FALSE(king->alive());
  // A trap leaves the hit points as they were, so whether a mouse lives must be read from its
  // state and never from hp.
  EXPECT_EQ(king->hp, 12);
  king->trap_kill();  // harmless
  EXPECT_EQ(king->state, Mouse::S::DEAD);
  Mouse* helmet = spawn(game::Kind::HELMET);
  helmet->trap_kill();  // also mid-hop, helmet on
  EXPECT_FALSE(helmet->alive());
}

// ---- setup -------------------------------------------------------------------------------

TEST_F(MouseTest, EntryAngleSkipsBlockedLandingsAndGivesUpAfterTwelve) {
  struct Case {
    int blocked;  // landings blocked from the given angle on, 0.25 rad apart
    double expected_angle;
  };
  // With five landings blocked the mouse tries 0.7, 0.95 and so on, and comes in at 0.7 + 5 * 0.25
  // = 1.95.
  const double start = 0.7;
  for (Case c :
       {Case{0, start}, Case{1, start + 0.25}, Case{5, start + 1.25}, Case{12, start + 3.0}}) {
    SCOPED_TRACE(c.blocked);
    // The obstacles have to be in place before the mouse is spawned, because setup picks the angle
    // there and then.
    world->obstacles.clear();
    for (int i = 0; i < c.blocked; ++i) {
      // An offset of -0.3 is the landing spot inside the rim, the same one hop_to is checked
      // against; +0.45 below is the start outside it.
      Vec3 p = world->rim_point(start + 0.25 * i, -0.3);
      world->obstacles.push_back({p.x, p.z, 0.2, 0.3});
    }
    Mouse* m = spawn(game::Kind::GREY, start);
    Vec3 want = world->rim_point(c.expected_angle, -0.3);
    EXPECT_NEAR(m->hop_to.x, want.x, 1e-9);
    EXPECT_NEAR(m->hop_to.z, want.z, 1e-9);
    EXPECT_NEAR(m->hop_to.y, 0.005, 1e-12);
    Vec3 from = world->rim_point(c.expected_angle, 0.45);
    EXPECT_NEAR(m->position().x, from.x, 1e-9);
    // The mouse starts below the table top and climbs over the edge.
    EXPECT_NEAR(m->position().y, -0.55, 1e-12);
  }
}

TEST_F(MouseTest, SetupFacesTheOriginAndDrawsItsSizeAndSpeedAroundTheKind) {
  for (size_t i = 0; i < KINDS.size(); ++i) {
    const MouseKind& k = KINDS[i];
    SCOPED_TRACE(std::string(k.id));
    // The index is cast to a kind, so the table must list its entries in the order of the enum.
    Mouse* m = spawn(Kind(i), 2.0);
    EXPECT_EQ(m->state, Mouse::S::HOP);
    EXPECT_EQ(m->hp, k.hp);
    EXPECT_EQ(m->has_helmet, k.helmet);
    // Size is drawn within 5 % of the kind's value and speed within 8 %. Radius and bite levels
    // follow the drawn size, not the table's.
    EXPECT_GE(m->sc, k.scale * 0.95);
    EXPECT_LE(m->sc, k.scale * 1.05);
    EXPECT_GE(m->speed, k.speed * 0.92);
    EXPECT_LE(m->speed, k.speed * 1.08);
    EXPECT_DOUBLE_EQ(m->radius, 0.17 * m->sc);
    Vec3 to_origin = (-m->hop_to);
    // The heading turns only about the vertical, so the height of the landing point is taken out
    // first.
    to_origin.y = 0;
    EXPECT_NEAR(m->fwd().dot(to_origin.normalized()), 1.0, 1e-12);
    EXPECT_DOUBLE_EQ(m->yaw(), m->heading);
    EXPECT_EQ(m->levels, mouse_levels(m->sc, cheese->y0));
  }
}

TEST(MouseLevels, SizeDecidesHowManyBitesAPassTakes) {
  struct Case {
    double sc;
    std::vector<double> above_y0;
  };
  // The bands change at exactly 2.0 and 3.0, and each limit belongs to the band above it: 1.999
  // takes three bites, 2.0 takes two.
  for (Case c :
       {Case{1.7, {0.16, 0.42, 0.68}}, Case{1.999, {0.16, 0.42, 0.68}}, Case{2.0, {0.22, 0.58}},
        Case{2.999, {0.22, 0.58}}, Case{3.0, {0.3, 0.62}}, Case{3.5, {0.3, 0.62}}}) {
    SCOPED_TRACE(c.sc);
    std::vector<double> got = mouse_levels(c.sc, 0.05);
    ASSERT_EQ(got.size(), c.above_y0.size());
    // Levels are measured up from the base of the cheese: with y0 at 0.05 the lowest level of a
    // small mouse is 0.21.
    for (size_t i = 0; i < got.size(); ++i) EXPECT_DOUBLE_EQ(got[i], 0.05 + c.above_y0[i]);
  }
}

// ---- the hop and the dance ---------------------------------------------------------------

TEST_F(MouseTest, HopArcsOverTheRimAndLandsRunningAfterHalfASecond) {
  Mouse* m = spawn(game::Kind::GREY, 1.0);
  run(0.25);
  EXPECT_EQ(m->state, Mouse::S::HOP);
  Vec3 mid = eng::lerp(m->hop_from, m->hop_to, 0.5);
  // Halfway through the hop the mouse is at the top of its arc, 0.55 above the straight line
  // between start and landing.
  EXPECT_NEAR(m->position().y, mid.y + 0.55, 1e-9);
  EXPECT_NEAR(m->model->pitch(), -0.3, 1e-9);
  run(0.26);
  EXPECT_EQ(m->state, Mouse::S::RUN);
}

TEST_F(MouseTest, WithTheCheeseGoneALandedMouseDancesOnTheSpot) {
  Mouse* hopping = spawn(game::Kind::GREY, 1.0);
  Mouse* stunned = runner_at(game::Kind::RAT, {3, 0.005, 2}, 0.5);
  stunned->hit(stunned->position() + Vec3{0.3, 0, 0});
  cheese->gone = true;
  run(0.51);
  EXPECT_EQ(hopping->state, Mouse::S::RUN) << "the hop is finished first";
  Vec3 p = hopping->position();
  double heading = hopping->heading, yaw = hopping->yaw();
  run(0.2);
  EXPECT_EQ(hopping->position(), p);
  // Only the drawn yaw turns in the dance; position and heading stay, so the two differ from here
  // on.
  EXPECT_EQ(hopping->heading, heading);
  // The dance turns at 2.5 rad/s, half a radian in 0.2 s. The remainder removes full turns in case
  // the yaw wraps.
  EXPECT_NEAR(std::remainder(hopping->yaw() - yaw - 2.5 * 0.2, eng::TAU), 0, 1e-9);
  EXPECT_EQ(stunned->state, Mouse::S::STUN);
  // By now 0.71 s have passed, longer than the stun, so the countdown must have stood still since
  // the cheese went.
  EXPECT_DOUBLE_EQ(stunned->stun_t, 0.65) << "a stunned mouse stays stunned while dancing";
}

// ---- running -----------------------------------------------------------------------------

TEST_F(MouseTest, RunnerWeavesOnlyWhileItsTargetIsFartherThanTheRange) {
  struct Case {
    Kind kind;
    double distance;
    bool weaves;
  };
  // The limit itself does not weave: at 1.6 the runner goes straight, at 1.7 it swings. Other
  // kinds hold their course at either distance.
  for (Case c : {Case{game::Kind::RUNNER, 1.7, true}, Case{game::Kind::RUNNER, 1.6, false},
                 Case{game::Kind::RUNNER, 1.2, false}, Case{game::Kind::GREY, 1.7, false}}) {
    SCOPED_TRACE(std::string(kind_of(c.kind).id) + " at " + std::to_string(c.distance));
    Mouse* m = runner_at(c.kind, {3, 0.005, 0}, 0);  // facing -z, straight at the target
    m->target = {3, 0, -c.distance};
    m->zig_phase = eng::PI / 2;  // the weave at its widest
    tree.step(DT);
    if (c.weaves)
      EXPECT_GT(std::abs(m->heading), 0.03);
    else
      EXPECT_DOUBLE_EQ(m->heading, 0);
    m->queue_free();
    // A queued removal is carried out by a step, so the old mouse is gone before the next case
    // puts one on the same spot.
    tree.step(DT);
  }
}

TEST_F(MouseTest, TurningIsLimitedSoTheMouseRunsACurve) {
  Mouse* m = runner_at(game::Kind::GREY, {3, 0.005, 2}, 0);  // facing -z
  m->target = {6, 0, 2};                                     // straight to its right
  tree.step(DT);
  // The wanted turn is -PI / 2, since right is negative, and the share taken per frame is 8 * DT.
  // That gives about -0.126 rad.
  EXPECT_NEAR(m->heading, -eng::PI / 2 * 8 * DT, 1e-9);  // 8 % of the turn in 0.01 s
  Vec3 moved = m->position() - Vec3{3, 0, 2};
  EXPECT_LT(moved.z, 0) << "still stepping mostly where it faced";
}

TEST_F(MouseTest, ObstacleAheadBendsTheCourseButOneBehindDoesNot) {
  // The obstacle stands just to the right of the straight line to the target.
  world->obstacles = {{3.05, -0.8, 0.3, 0.4}};
  Mouse* ahead = runner_at(game::Kind::GREY, {3, 0.005, 0}, 0);
  ahead->target = {3, 0, -3};
  tree.step(DT);
  EXPECT_GT(std::abs(ahead->heading), 1e-3);

  world->obstacles = {{3, 0.5, 0.3, 0.4}};  // right behind, well within its band
  Mouse* away = runner_at(game::Kind::GREY, {3, 0.005, 0}, 0);
  away->target = {3, 0, -3};
  tree.step(DT);
  EXPECT_DOUBLE_EQ(away->heading, 0);
}

TEST(MouseSteer, AvoidanceIgnoresObstaclesTheCourseLeadsAwayFrom) {
  const std::vector<Obstacle> obstacles{{0, 0, 0.4, 0.3}};
  const Vec3 pos{0, 0, 1.0};  // away from the obstacle is +z
  struct Case {
    const char* what;
    Vec3 wanted;
    bool bent;
  };
  // Bending depends on the cosine between the course and the direction to the obstacle. Going past
  // at cosine 0 still bends; at -0.2 the course is handed back untouched, which the exact
  // comparison relies on.
  for (Case c : {Case{"straight at it", {0, 0, -1}, true}, Case{"past it", {1, 0, 0}, true},
                 Case{"away at cosine -0.2", {std::sqrt(0.96), 0, 0.2}, false},
                 Case{"straight away", {0, 0, 1}, false}}) {
    SCOPED_TRACE(c.what);
    // For this mouse rr is 0.4 + 0.29 + 0.1 = 0.79 and the band ends at 1.49. At distance 1.0 it
    // is well inside, so only the direction decides.
    Vec3 got = mouse_avoid(c.wanted, pos, 0.29, obstacles);
    if (c.bent)
      EXPECT_GT((got - c.wanted.normalized()).length(), 0.1);
    else
      EXPECT_EQ(got, c.wanted);
  }
  // Outside the band (rr + 0.7) nothing bends.
  Vec3 far = mouse_avoid({0, 0, -1}, {0, 0, 0.4 + 0.29 + 0.1 + 0.7}, 0.29, obstacles);
  // At 1.49 the mouse stands on the edge of the band, and even a course straight at the obstacle
  // is kept.
  EXPECT_EQ(far, Vec3(0, 0, -1));
}

TEST(MouseSteer, ResolvePushesOutOfObstaclesAndPullsBackOntoTheTable) {
  const std::vector<Obstacle> obstacles{{2, 1, 0.5, 0.3}};
  // The collision circle counts only 0.8 of the mouse's radius: 0.5 + 0.24 = 0.74. The point below
  // starts 0.59 from the centre, along (0.6, 0.8).
  const double radius = 0.3, rr = 0.5 + 0.8 * radius;
  // Half its radius inside the collision circle: put back on it, along the same direction.
  Vec3 inside{2 + (rr - 0.5 * radius) * 0.6, 0.1, 1 + (rr - 0.5 * radius) * 0.8};
  Vec3 out = mouse_resolve(inside, radius, obstacles, 6.4, 4.5);
  EXPECT_NEAR(std::hypot(out.x - 2, out.z - 1), rr, 1e-12);
  EXPECT_NEAR((out.x - 2) / rr, 0.6, 1e-12);
  EXPECT_DOUBLE_EQ(out.y, 0.1);
  // At the centre itself no direction exists: left alone.
  EXPECT_EQ(mouse_resolve({2, 0, 1}, radius, obstacles, 6.4, 4.5), Vec3(2, 0, 1));
  // Beyond the shrunken ellipse: pulled towards the centre, not along the shortest way.
  Vec3 off = mouse_resolve({6.0, 0, 3.0}, radius, {}, 6.4, 4.5);
  // Both half axes shrink by 0.15, to 6.25 and 4.35. The point (6, 3) lies at 1.18 times that
  // ellipse, so both coordinates are divided by 1.18 and come to about (5.08, 2.54).
  EXPECT_NEAR(std::hypot(off.x / 6.25, off.z / 4.35), 1.0, 1e-12);
  // Dividing both by one factor keeps z / x at 3 / 6; the nearest point on the rim would have
  // another ratio.
  EXPECT_NEAR(off.z / off.x, 0.5, 1e-12);
  // Inside the ellipse and clear of obstacles: unchanged.
  EXPECT_EQ(mouse_resolve({1, 0, -1}, radius, obstacles, 6.4, 4.5), Vec3(1, 0, -1));
}

// ---- eating ------------------------------------------------------------------------------

TEST_F(MouseTest, EveryKindStopsAtSolidCheeseAndEatsAtItsRate) {
  for (size_t i = 0; i < KINDS.size(); ++i) {
    const MouseKind& k = KINDS[i];
    SCOPED_TRACE(std::string(k.id));
    // Each kind needs a whole cheese, or a hollow left by the one before would move the place
    // where it stops.
    cheese->reset();
    Mouse* m = spawn(Kind(i), eng::deg_to_rad(-55));
    ASSERT_TRUE(run_until([&] { return m->state == Mouse::S::EAT; }, 15));
    Vec3 mouth = m->mouth_point(m->levels.front());
    // The mouth stopped at the cheese's round face (a runner still turning may swing it in a
    // little).
    EXPECT_GE(flat_len(mouth), cheese->R - 0.01);
    // Solidity is looked at once per frame, so the mouth may overshoot the face, by one and a half
    // frames of travel at most.
    EXPECT_LE(flat_len(mouth), cheese->R + m->speed * DT * 1.5);
    double hp0 = cheese->hp;
    run(0.5);
    // Half a second of eating takes half the kind's rate, give or take one frame's share.
    EXPECT_NEAR(hp0 - cheese->hp, k.eat * 0.5, k.eat * DT * 1.01);
    ASSERT_FALSE(cheese->bites.empty());
    EXPECT_DOUBLE_EQ(cheese->bites.front().pos.y, m->levels.front());
    EXPECT_DOUBLE_EQ(cheese->bites.front().rmax, k.rmax);
    m->queue_free();
    tree.step(DT);
  }
}

TEST_F(MouseTest, GreyMouseTunnelsIntoTheWedgePassAfterPass) {
  Mouse* m = spawn(game::Kind::GREY, eng::deg_to_rad(-55));
  ASSERT_TRUE(run_until([&] { return m->state == Mouse::S::EAT; }, 10));
  double start = flat_len(m->position());
  int passes = 0;
  Mouse::S last = m->state;
  for (double t = 0; t < 9; t += DT) {
    tree.step(DT);
    // Leaving EAT for RUN marks the end of one pass: the lowest level in front is eaten away and
    // the mouse moves on.
    if (last == Mouse::S::EAT && m->state == Mouse::S::RUN) ++passes;
    last = m->state;
  }
  EXPECT_GE(passes, 3);
  EXPECT_LT(flat_len(m->position()), start - 0.5);
  // Bottom, middle and top bite of each pass.
  ASSERT_GE(cheese->bites.size(), 9u);
  for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(cheese->bites[i].pos.y, m->levels[i]);
}

TEST_F(MouseTest, MouseStopsOnlyWhereTheLowestLevelIsSolid) {
  // The bottom of the cheese's edge is hollowed where the mouse will arrive; the top is whole.
  Mouse* m = spawn(game::Kind::GREY, eng::deg_to_rad(-55));
  run(0.6);
  Vec3 dir = m->fwd();  // straight at the origin
  // The facing points at the origin, so going back along it by 1.45 gives the spot on the mouse's
  // own side where it will reach the edge.
  Vec3 hollow = dir * -1.45;
  hollow.y = m->levels.front();
  int id = cheese->new_bite(hollow, 0.32);
  // eat returns true while the bite can take more, so the loop runs until the hollow has its full
  // size.
  while (cheese->eat(id, 10)) {
  }
  ASSERT_TRUE(cheese->is_solid({hollow.x, m->levels.back(), hollow.z}));
  ASSERT_TRUE(run_until([&] { return m->state == Mouse::S::EAT; }, 10));
  // A check at any higher level would have stopped the mouse at the edge. The height passed in is
  // irrelevant because only the flat distance is used.
  EXPECT_LT(flat_len(m->mouth_point(0)), 1.45) << "ran on under the solid top";
}

TEST_F(MouseTest, EatingOpensANewBiteAtTheSameLevelAfterRepairRemovedIt) {
  Mouse* m = spawn(game::Kind::GREY, eng::deg_to_rad(-55));
  ASSERT_TRUE(run_until([&] { return m->state == Mouse::S::EAT; }, 10));
  run(0.8);  // into its second bite
  ASSERT_EQ(m->bite_level, 1);
  int old_id = m->bite_id;
  // The repair removes every bite, so the mouse is left holding an id that no longer exists. It
  // has to look the bite up again on each frame instead of trusting the id.
  cheese->repair(100);
  ASSERT_TRUE(cheese->bites.empty());
  tree.step(DT);
  EXPECT_NE(m->bite_id, old_id);
  const Bite* b = cheese->get_bite(m->bite_id);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(m->bite_level, 1);
  EXPECT_DOUBLE_EQ(b->pos.y, m->levels[1]);
  // A bite is centred slightly ahead of the mouth, by 0.05 times the mouse's size.
  Vec3 want = m->mouth_point(m->levels[1]) + m->fwd() * (0.05 * m->sc);
  EXPECT_NEAR((b->pos - want).length(), 0, 1e-9);
}

TEST_F(MouseTest, FirstNibbleComesOnTheFirstFrameOfTheFirstMeal) {
  Mouse* m = spawn(game::Kind::GREY, eng::deg_to_rad(-55));
  ASSERT_TRUE(run_until([&] { return m->state == Mouse::S::EAT; }, 10));
  EXPECT_EQ(nibbles, 0);
  tree.step(DT);
  EXPECT_EQ(nibbles, 1);
  EXPECT_GE(m->nibble_t, 0.25);
  EXPECT_LE(m->nibble_t, 0.5);
  // The next delay is drawn between 0.25 and 0.5 s, so nothing may be heard within 0.24 s.
  run(0.24);
  EXPECT_EQ(nibbles, 1);
  // In the 2.04 s since the first nibble at most eight more fit. The lower bound is three rather
  // than four, because delays round up to whole frames and the countdown rests while the mouse
  // runs between passes.
  run(1.8);  // at most one nibble per 0.25 s, at least one per 0.5 s
  EXPECT_GE(nibbles, 1 + 3);
  EXPECT_LE(nibbles, 1 + 8);
}

TEST_F(MouseTest, StunLetsGoOfTheBiteAndTheNextMealKeepsTheNibbleCountdown) {
  Mouse* m = spawn(game::Kind::RAT, eng::deg_to_rad(-55));
  ASSERT_TRUE(run_until([&] { return m->state == Mouse::S::EAT; }, 15));
  run(0.1);
  // An id of -1 means that the mouse holds no bite.
  ASSERT_NE(m->bite_id, -1);
  size_t bites = cheese->bites.size();
  // The slam lands in front of the mouse and pushes it back from the cheese, so it has to run up
  // again for its next meal.
  EXPECT_EQ(m->hit(m->position() + m->fwd()), Hit::HURT);
  EXPECT_EQ(m->bite_id, -1);
  EXPECT_EQ(cheese->bites.size(), bites) << "the hollow stays";
  double left = m->nibble_t;
  ASSERT_TRUE(run_until([&] { return m->state == Mouse::S::EAT; }, 5));
  // The countdown moves only during EAT, so being hit and running back neither shortens the wait
  // nor brings an extra nibble.
  EXPECT_DOUBLE_EQ(m->nibble_t, left) << "not reset between meals";
}

// ---- crowding ----------------------------------------------------------------------------

TEST_F(MouseTest, CrowdedMiceShareTheOverlapUnlessOneIsEating) {
  struct Case {
    bool a_eats, b_eats;
    double a_moves, b_moves;  // in units of half the overlap
  };
  for (Case c : {Case{false, false, 1, 1}, Case{true, false, 0, 2}, Case{false, true, 2, 0},
                 Case{true, true, 0, 0}}) {
    SCOPED_TRACE(std::to_string(c.a_eats) + std::to_string(c.b_eats));
    Mouse* a = runner_at(game::Kind::GREY, {2, 0.005, 2}, 0);
    Mouse* b = runner_at(game::Kind::GREY, {2.1, 0.005, 2}, 0);
    if (c.a_eats) a->state = Mouse::S::EAT;
    if (c.b_eats) b->state = Mouse::S::EAT;
    // Two mice should stand 0.8 of their summed radii apart, and these are only 0.1 apart. With
    // radii of 0.3, for example, the overlap is 0.48 - 0.1 = 0.38 and each half 0.19.
    double half = ((a->radius + b->radius) * 0.8 - 0.1) * 0.5;
    separate();
    // An eating mouse keeps its place and the other one takes both halves. If both eat, neither
    // moves and the overlap stays.
    EXPECT_NEAR(a->position().x, 2 - c.a_moves * half, 1e-12);
    EXPECT_NEAR(b->position().x, 2.1 + c.b_moves * half, 1e-12);
    EXPECT_DOUBLE_EQ(a->position().z, 2);
    EXPECT_DOUBLE_EQ(a->position().y, 0.005);
    a->queue_free();
    b->queue_free();
    tree.step(DT);
  }
  // Mice on the very same spot have no direction to part in; a dying mouse is not pushed.
  Mouse* a = runner_at(game::Kind::GREY, {1, 0.005, 3}, 0);
  Mouse* b = runner_at(game::Kind::GREY, {1, 0.005, 3}, 0);
  Mouse* dead = runner_at(game::Kind::GREY, {1.05, 0.005, 3}, 0);
  dead->trap_kill();
  separate();
  // With no distance between them there is no direction to divide by; both must keep the same
  // ordinary position.
  EXPECT_EQ(a->position(), b->position());
  // The dead mouse stays put although it lies well within reach of the two others.
  EXPECT_EQ(dead->position(), Vec3(1.05, 0.005, 3));
}

}  // namespace
}  // namespace game
