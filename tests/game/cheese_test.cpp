#include <gtest/gtest.h>

#include <cmath>
#include <variant>

#include "engine/gfx/material.h"
#include "game/cheese.h"
#include "tests/game/kitchen_fixture.h"

using eng::Vec3;
using game::Bite;
using game::Cheese;
using kitchen_test::Kitchen;

namespace {

// A point of the wedge at a bearing (degrees) and radius from the wheel's centre.
Vec3 at(double bearing, double radius, double y) {
  double a = eng::deg_to_rad(bearing);
  return {std::cos(a) * radius, y, std::sin(a) * radius};
}

}  // namespace

TEST(CheeseWedge, InWedgeAllowsAHundredthAboveAndBelow) {
  Kitchen k;
  Cheese& c = *k.cheese;
  struct Case {
    Vec3 p;
    double margin;
    bool inside;
  } cases[] = {
      {at(-60, 1, 0.5), 0, true},
      {at(-60, 1, 0.04), 0, true},  // 0.01 below the underside
      {at(-60, 1, 0.0399), 0, false},
      {at(-60, 1, 0.88), 0, true},  // 0.01 above the top
      {at(-60, 1, 0.8801), 0, false},
      {at(-99.999, 1, 0.5), 0, true},  // up to the cut faces
      {at(-20.001, 1, 0.5), 0, true},
      {at(-19.999, 1, 0.5), 0, false},
      {at(-100.001, 1, 0.5), 0, false},
      {at(-60, 1.4999, 0.5), 0, true},
      {at(-60, 1.5001, 0.5), 0, false},
      {at(-60, 1.41, 0.5), 0.1, false},     // the margin shrinks the radius...
      {at(-20.001, 1.39, 0.5), 0.1, true},  // ...but not the angles
      {at(-60, 1.39, 0.875), 0.1, true},    // ...nor the heights
  };
  for (const Case& cs : cases)
    EXPECT_EQ(c.in_wedge(cs.p, cs.margin), cs.inside) << cs.p.x << " " << cs.p.y << " " << cs.p.z;
}

TEST(CheeseWedge, APointAtExactly092TimesTheRadiusIsStillSolid) {
  Kitchen k;
  Cheese& c = *k.cheese;
  Vec3 centre{0, 0.5, -1};
  game::CheeseState s;
  s.bites.push_back({centre.x, centre.y, centre.z, 0.25, 0.25, 2.0});
  c.set_state(s);
  EXPECT_TRUE(c.is_solid(centre + Vec3{0.23, 0, 0}));
  EXPECT_FALSE(c.is_solid(centre + Vec3{0.2299, 0, 0}));
  EXPECT_FALSE(c.is_solid(centre));
  // The top is solid away from the bite and hollow above it.
  EXPECT_TRUE(c.top_solid(0.5, -0.9));
  c.set_state(game::CheeseState{100, {{0.5, 0.85, -0.9, 0.2, 0.2, 1.0}}});
  EXPECT_FALSE(c.top_solid(0.5, -0.9));
}

TEST(CheeseBites, EatGrowsTheHollowWithTheSquareRootOfProgress) {
  Kitchen k;
  Cheese& c = *k.cheese;
  int id = c.new_bite(at(-60, 1, 0.5), 0.17);  // costs 1.3 hit points
  const Bite* b = c.get_bite(id);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->r, 0.02);
  EXPECT_EQ(b->hp, 0);

  EXPECT_TRUE(c.eat(id, 0.325));  // a quarter of the way: half the added radius
  EXPECT_NEAR(c.get_bite(id)->r, 0.02 + 0.15 * 0.5, 1e-12);
  EXPECT_NEAR(c.hp, 99.675, 1e-12);
  // The call that finishes the bite answers false and still takes its whole amount.
  EXPECT_FALSE(c.eat(id, 2.0));
  EXPECT_NEAR(c.hp, 97.675, 1e-12);
  EXPECT_NEAR(c.get_bite(id)->r, 0.17, 1e-12);
  EXPECT_NEAR(c.get_bite(id)->hp, 2.325, 1e-12);

  // Costs grow with the square of rmax: a king's bite of 0.3 costs 4.048.
  int king = c.new_bite(at(-40, 1, 0.5), 0.3);
  EXPECT_TRUE(c.eat(king, 4.04));
  EXPECT_FALSE(c.eat(king, 0.01));
}

TEST(CheeseBites, UnknownIdsAndAGoneCheeseChangeNothing) {
  Kitchen k;
  Cheese& c = *k.cheese;
  int id = c.new_bite(at(-60, 1, 0.5), 0.19);
  EXPECT_EQ(c.get_bite(id + 100), nullptr);
  EXPECT_FALSE(c.eat(id + 100, 5));
  EXPECT_EQ(c.hp, Cheese::MAX_HP);
  c.crumble();
  EXPECT_FALSE(c.eat(id, 5));
  EXPECT_EQ(c.hp, Cheese::MAX_HP);
  EXPECT_EQ(c.get_bite(id)->hp, 0);
  EXPECT_FALSE(c.is_solid(at(-60, 1, 0.2)));
}

TEST(CheeseBites, WithNinetySixBitesTheNearestIsReused) {
  Kitchen k;
  Cheese& c = *k.cheese;
  std::vector<int> ids;
  for (int i = 0; i < Cheese::MAX_BITES; ++i)
    ids.push_back(c.new_bite(at(-95 + (i % 12) * 6.5, 0.3 + (i / 12) * 0.15, 0.4), 0.19));
  ASSERT_EQ(c.bites.size(), 96u);
  for (int id : ids) c.eat(id, 0.5);

  const Bite before = c.bites[40];
  Vec3 near = before.pos + Vec3{0.01, 0, 0.01};
  int got = c.new_bite(near, 0.25);
  EXPECT_EQ(got, before.id);
  EXPECT_EQ(c.bites.size(), 96u);
  const Bite* b = c.get_bite(got);
  EXPECT_NEAR(b->pos.distance_to((before.pos + near) * 0.5), 0, 1e-12);
  EXPECT_NEAR(b->rmax, 0.23, 1e-12);  // its own rmax + 0.04, not the caller's
  EXPECT_EQ(b->hp, 0);
  EXPECT_EQ(b->r, before.r);  // the radius waits for the next eat
  c.eat(got, 0.01);
  EXPECT_LT(c.get_bite(got)->r, before.r);

  // rmax grows up to 0.32 at most.
  for (int i = 0; i < 5; ++i) c.new_bite(near, 0.25);
  EXPECT_NEAR(c.get_bite(got)->rmax, 0.32, 1e-12);

  // Of two equally near bites the earlier one is reused.
  // (Placed away from the others, which all lie towards -z.)
  c.bites[3].pos = c.bites[7].pos = {1.0, 0.4, 0.5};
  int tie = c.new_bite({1.0, 0.4, 0.6}, 0.19);
  EXPECT_EQ(tie, c.bites[3].id);

  // Hollows too far off for their distances to compare (they overflow to infinity): the first.
  for (Bite& far : c.bites) far.pos = {1e200, 1e200, 1e200};
  EXPECT_EQ(c.new_bite({0, 0.3, 0.4}, 0.19), c.bites[0].id);
}

TEST(CheeseBites, EatingOutRaisesTheEventOnceAtZero) {
  Kitchen k;
  Cheese& c = *k.cheese;
  int events = 0;
  c.eaten_out.connect([&] { ++events; });
  int id = c.new_bite(at(-60, 1, 0.5), 0.19);
  c.hp = 0.5;
  c.eat(id, 2);
  EXPECT_EQ(c.hp, 0);
  EXPECT_EQ(events, 1);
  // Nothing set gone or restored the cheese: the next eat raises it again.
  c.eat(id, 0.1);
  EXPECT_EQ(events, 2);
}

TEST(CheeseBites, AHandlerMayResetOrCrumbleTheCheeseInsideTheEvent) {
  for (bool reset : {true, false}) {
    Kitchen k;
    Cheese& c = *k.cheese;
    int events = 0;
    c.eaten_out.connect([&] {
      ++events;
      if (reset)
        c.reset();
      else
        c.crumble();
    });
    for (int i = 0; i < 5; ++i) c.new_bite(at(-90 + 15 * i, 1, 0.5), 0.19);
    int id = c.bites.back().id;
    c.hp = 1;
    c.eat(id, 1.5);  // the handler clears the bite list under eat's feet
    EXPECT_EQ(events, 1);
    if (reset) {
      EXPECT_EQ(c.hp, Cheese::MAX_HP);
      EXPECT_TRUE(c.bites.empty());
      EXPECT_FALSE(c.gone);
    } else {
      EXPECT_TRUE(c.gone);
      EXPECT_FALSE(c.eat(id, 1));
      EXPECT_EQ(events, 1);
    }
  }
}

TEST(CheeseBites, RepairTakesFromTheNewestBitesFirst) {
  Kitchen k;
  Cheese& c = *k.cheese;
  int old_id = c.new_bite(at(-80, 1, 0.5), 0.3);
  int new_id = c.new_bite(at(-40, 1, 0.5), 0.3);
  c.eat(old_id, 30);
  c.eat(new_id, 20);
  EXPECT_EQ(c.hp, 50);
  double r_before = c.get_bite(old_id)->r;
  c.repair(35);
  EXPECT_EQ(c.hp, 85);
  EXPECT_EQ(c.get_bite(new_id), nullptr);
  ASSERT_EQ(c.bites.size(), 1u);
  EXPECT_NEAR(c.bites[0].hp, 15, 1e-12);
  // 15 of a full 4.048 still finishes it; with a larger rmax the radius shrinks.
  c.bites[0].rmax = 0.3;
  c.bites[0].hp = 3;
  c.repair(1);
  EXPECT_NEAR(c.bites[0].hp, 2, 1e-12);
  EXPECT_LT(c.bites[0].r, r_before);
  EXPECT_NEAR(c.bites[0].r, 0.02 + 0.28 * std::sqrt(2 / (1.3 * std::pow(0.3 / 0.17, 2))), 1e-12);

  // Hit points stop at 100; with no bites only hp rises.
  c.bites.clear();
  c.repair(35);
  EXPECT_EQ(c.hp, Cheese::MAX_HP);
  EXPECT_TRUE(c.bites.empty());
}

TEST(CheeseBites, RandomSolidPointsAreSolidOrFallBackToTheCentre) {
  Kitchen k;
  Cheese& c = *k.cheese;
  eng::Rng rng(3);
  for (int i = 0; i < 50; ++i) {
    Vec3 p = c.random_solid_point(rng, 0.3);
    EXPECT_TRUE(c.is_solid(p));
    EXPECT_EQ(p.y, 0.3);
    double bearing = eng::rad_to_deg(std::atan2(p.z, p.x));
    EXPECT_GE(bearing, -96.0);
    EXPECT_LE(bearing, -24.0);
  }
  // Nothing solid at this height: after 60 tries, the wheel's centre.
  EXPECT_EQ(c.random_solid_point(rng, 1.5), Vec3(0, 1.5, 0));
  c.crumble();
  EXPECT_EQ(c.random_solid_point(rng, 0.3), Vec3(0, 0.3, 0));
}

TEST(CheeseState, RoundTripsAndRestoresSafely) {
  Kitchen k;
  Cheese& c = *k.cheese;
  int a = c.new_bite(at(-80, 1, 0.5), 0.19);
  int b = c.new_bite(at(-40, 0.8, 0.3), 0.25);
  c.eat(a, 0.8);
  c.eat(b, 3);
  nlohmann::json saved = c.get_state().to_json();
  EXPECT_EQ(saved["hp"], c.hp);
  ASSERT_EQ(saved["bites"].size(), 2u);
  EXPECT_EQ(saved["bites"][1].size(), 6u);

  Kitchen k2;
  k2.cheese->new_bite(at(-60, 1, 0.5), 0.19);
  int last_id = k2.cheese->bites.back().id;
  k2.cheese->set_state(saved);
  ASSERT_EQ(k2.cheese->bites.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(k2.cheese->bites[i].pos, c.bites[i].pos);
    EXPECT_EQ(k2.cheese->bites[i].r, c.bites[i].r);
    EXPECT_EQ(k2.cheese->bites[i].rmax, c.bites[i].rmax);
    EXPECT_EQ(k2.cheese->bites[i].hp, c.bites[i].hp);
    EXPECT_GT(k2.cheese->bites[i].id, last_id);  // restored bites get new ids
  }
  EXPECT_EQ(k2.cheese->hp, c.hp);

  struct Case {
    nlohmann::json state;
    double hp;
    size_t bites;
  } cases[] = {
      {{{"hp", 0}}, 1, 0},
      {{{"hp", -5}, {"bites", nullptr}}, 1, 0},
      {{{"hp", 250}}, 100, 0},
      {nlohmann::json::object(), 100, 0},
      {{{"hp", "50"}}, 100, 0},
      {{{"hp", 40},
        {"bites",
         {{0.1, 0.4, -0.9, 0.1, 0.19, 0.5},
          {0.1, 0.4},
          "bite",
          {0.1, 0.4, -0.9, "r", 0.19, 0.5},
          {0.3, 0.4, -0.9, 0.1, 0.19, 0.5, 99}}}},
       40,
       2},
  };
  for (const Case& cs : cases) {
    k2.cheese->set_state(cs.state);
    EXPECT_EQ(k2.cheese->hp, cs.hp) << cs.state.dump();
    EXPECT_EQ(k2.cheese->bites.size(), cs.bites) << cs.state.dump();
  }

  nlohmann::json many = {{"hp", 60}, {"bites", nlohmann::json::array()}};
  for (int i = 0; i < 100; ++i) many["bites"].push_back({i * 0.01, 0.4, -0.9, 0.05, 0.19, 0.2});
  k2.cheese->set_state(many);
  ASSERT_EQ(k2.cheese->bites.size(), 96u);
  EXPECT_DOUBLE_EQ(k2.cheese->bites[95].pos.x, 0.95);  // the first 96, in order
}

TEST(CheeseLife, CrumbleFlattensAndHidesAndResetBringsItBack) {
  Kitchen k;
  Cheese& c = *k.cheese;
  // A stand-in for the model: the crumble works on whatever mesh_root is.
  c.mesh_root = c.add<eng::Node3D>("model");
  int before = c.new_bite(at(-60, 1, 0.5), 0.19);

  auto tw = c.crumble();
  ASSERT_TRUE(tw);
  EXPECT_TRUE(c.gone);
  EXPECT_FALSE(c.top_solid(0.5, -0.9));
  k.run(0.45);
  EXPECT_TRUE(tw->is_running());
  EXPECT_TRUE(c.mesh_root->visible());
  k.run(0.5);
  EXPECT_FALSE(tw->is_running());
  EXPECT_NEAR(c.mesh_root->scale().y, 0.02, 1e-9);
  EXPECT_NEAR(c.mesh_root->scale().x, 1.1, 1e-9);
  EXPECT_FALSE(c.mesh_root->visible());

  c.reset();
  EXPECT_FALSE(c.gone);
  EXPECT_TRUE(c.mesh_root->visible());
  EXPECT_EQ(c.mesh_root->scale(), Vec3(1, 1, 1));
  EXPECT_EQ(c.hp, Cheese::MAX_HP);
  EXPECT_TRUE(c.bites.empty());
  EXPECT_GT(c.new_bite(at(-60, 1, 0.5), 0.19), before);
  EXPECT_TRUE(c.top_solid(0.5, -0.9));
}

TEST(CheeseLife, ResetDuringTheCrumbleStopsIt) {
  Kitchen k;
  Cheese& c = *k.cheese;
  c.mesh_root = c.add<eng::Node3D>("model");
  c.crumble();
  k.run(0.3);
  c.reset();
  k.run(1.0);
  EXPECT_TRUE(c.mesh_root->visible());
  EXPECT_EQ(c.mesh_root->scale(), Vec3(1, 1, 1));
}

TEST(CheeseFeed, RebuiltOnlyAfterAChangeAndAtMostOncePerFrame) {
  Kitchen k;
  Cheese& c = *k.cheese;
  auto mat = std::make_shared<eng::ShaderMaterial>("shaders/cheese");
  c._mats.push_back(mat);
  k.tree.step(1.0 / 60);
  int builds = c.feed_builds;
  k.tree.step(1.0 / 60);
  EXPECT_EQ(c.feed_builds, builds);  // nothing changed

  int a = c.new_bite(at(-80, 1, 0.5), 0.19);
  int b = c.new_bite(at(-40, 1, 0.5), 0.25);
  for (int i = 0; i < 20; ++i) {
    c.eat(a, 0.01);
    c.eat(b, 0.01);
  }
  k.tree.step(1.0 / 60);
  EXPECT_EQ(c.feed_builds, builds + 1);

  auto* count = std::get_if<int>(mat->param("bite_count"));
  ASSERT_TRUE(count);
  EXPECT_EQ(*count, 2);
  auto* arr = std::get_if<std::vector<eng::Vec4>>(mat->param("bites"));
  ASSERT_TRUE(arr);
  ASSERT_EQ(arr->size(), 96u);
  EXPECT_EQ((*arr)[1], eng::Vec4(c.bites[1].pos, c.bites[1].r));
  EXPECT_EQ((*arr)[2], eng::Vec4());
}
