#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/gfx/camera.h"
#include "engine/gfx/label3d.h"
#include "engine/gfx/material.h"
#include "engine/gfx/mesh_instance.h"
#include "game/fx.h"
#include "game/fx_shapes.h"
#include "tests/game/kitchen_fixture.h"

using eng::Handle;
using eng::Node3D;
using eng::Vec3;
using game::Fx;
using kitchen_test::Kitchen;

namespace {

struct FxScene : Kitchen {
  Fx* fx = nullptr;
  FxScene() {
    fx = tree.root().add<Fx>();
    fx->world = world;
  }
  void run(double seconds) { Kitchen::run(seconds, 0.005); }
};

std::shared_ptr<eng::StandardMaterial> material_of(eng::Node* n) {
  auto* mi = dynamic_cast<eng::MeshInstance*>(n);
  return mi ? std::dynamic_pointer_cast<eng::StandardMaterial>(mi->material_override) : nullptr;
}

}  // namespace

namespace {

// Surface area: a convex shape's average shadow over all the ways it can turn is a quarter of it.
double area(const eng::Mesh& m) {
  double a = 0;
  for (const eng::Surface& s : m.surfaces)
    for (size_t t = 0; t < s.triangle_count(); ++t) {
      auto at = [&](size_t k) {
        return s.positions[s.indices.empty() ? 3 * t + k : s.indices[3 * t + k]];
      };
      a += (at(1) - at(0)).cross(at(2) - at(0)).length() / 2;
    }
  return a;
}

}  // namespace

// The shapes most effects are made of come with coarser levels, each clearly coarser than the
// one before, so a distant puff or crumb costs a few triangles. Round ones keep their size; a
// tumbling crumb keeps the screen it covers on average (its surface area).
TEST(FxShapes, ShapesHaveCoarserLevelsThatCoverTheSame) {
  struct Case {
    std::shared_ptr<eng::Mesh> mesh;
    size_t levels;
    bool by_area;
  };
  const Case cases[] = {{game::make_puff_mesh(), 2, false},
                        {game::make_ring_mesh(), 2, false},
                        {game::make_halo_mesh(), 2, false},
                        {game::make_crumb_mesh(), 1, true}};
  for (const Case& c : cases) {
    const auto& mesh = c.mesh;
    SCOPED_TRACE(mesh->name);
    ASSERT_EQ(mesh->lods.size(), c.levels);
    size_t previous = mesh->triangle_count();
    eng::Aabb full = mesh->bounds();
    for (const auto& level : mesh->lods) {
      EXPECT_LT(level->triangle_count(), previous * 7 / 10);
      previous = level->triangle_count();
      ASSERT_EQ(level->surfaces.size(), mesh->surfaces.size());
      eng::Aabb b = level->bounds();
      if (c.by_area)
        EXPECT_NEAR(area(*level), area(*mesh), 0.05 * area(*mesh));
      else
        EXPECT_LT((b.extent() - full.extent()).length(), 0.1 * full.extent().length());
      EXPECT_LT((b.center() - full.center()).length(), 1e-9);
      // Closed and wound outwards: nothing to see through whichever side it turns up.
      for (const eng::Surface& s : level->surfaces) EXPECT_TRUE(s.closed());
    }
  }
}

TEST(FxLifetimes, EveryEffectRemovesItselfWhenItsAnimationEnds) {
  struct Case {
    const char* name;
    std::function<Node3D*(FxScene&)> start;
    double lifetime;
  } cases[] = {
      {"puff",
       [](FxScene& s) {
         return s.fx->puff({1, 0.1, 1}, 1.0);
       },
       0.5},
      {"dust_ring",
       [](FxScene& s) {
         return s.fx->dust_ring({1, 0, 1}, 0.45);
       },
       0.32},
      {"impact_flash",
       [](FxScene& s) {
         return s.fx->impact_flash({1, 0, 1}, 0.45);
       },
       0.54},
      {"float_text",
       [](FxScene& s) {
         return s.fx->float_text({1, 0, 1}, "+100");
       },
       0.9},
      {"stars", [](FxScene& s) { return s.fx->stars(s.world, 0.2, 1.0); }, 1.0},
      {"short stars", [](FxScene& s) { return s.fx->stars(s.world, 0.2, 0.1); }, 0.2},
      {"ghost",
       [](FxScene& s) {
         auto* mouse = s.world->add<eng::MeshInstance>("mouse", eng::Mesh::sphere(0.2));
         return s.fx->ghost(*mouse, mouse->world_transform(), 1.0);
       },
       1.3},
  };
  for (const Case& c : cases) {
    FxScene s;
    Handle<Node3D> h = c.start(s);
    ASSERT_TRUE(h) << c.name;
    s.run(c.lifetime - 0.02);
    EXPECT_TRUE(h.alive()) << c.name;
    s.run(0.04);
    EXPECT_FALSE(h) << c.name;
  }
}

TEST(FxLifetimes, ClearAllTakesOnlyTheCrumbs) {
  FxScene s;
  s.fx->crumb_burst({0.5, 0.3, 0.5}, 20);
  std::vector<Handle<Node3D>> others = {
      s.fx->puff({1, 0, 1}, 1),
      s.fx->dust_ring({1, 0, 1}, 0.5),
      s.fx->impact_flash({1, 0, 1}, 0.5),
      s.fx->stars(s.world, 0.2, 0.8),
      s.fx->float_text({1, 0, 1}, "x"),
      s.fx->ghost(*s.world->add<Node3D>("m"), eng::Transform{}, 1)};
  std::vector<Handle<Node3D>> crumbs;
  for (auto& c : s.fx->crumbs) crumbs.push_back(c.node);
  s.run(0.1);
  s.fx->clear_all();
  EXPECT_TRUE(s.fx->crumbs.empty());
  s.run(0.01);
  for (auto& c : crumbs) EXPECT_FALSE(c);
  for (auto& o : others) EXPECT_TRUE(o.alive());
}

TEST(FxCrumbs, AtMost121LiveAtOnce) {
  FxScene s;
  EXPECT_EQ(s.fx->crumb_burst({0, 0.3, 0}, 110), 110);
  EXPECT_EQ(s.fx->crumb_burst({0, 0.3, 0}, 30), 11);
  EXPECT_EQ(s.fx->crumbs.size(), 121u);
  EXPECT_EQ(s.fx->crumb_burst({0, 0.3, 0}, 5), 0);
}

TEST(FxCrumbs, RiseFallLandLieStillThenShrinkAway) {
  FxScene s;
  s.fx->crumb_burst({3, 0.5, 0}, 1);
  Fx::Crumb c = s.fx->crumbs[0];
  Handle<Node3D> h = c.node;
  EXPECT_GE(c.vel.y, 0.6);
  EXPECT_LE(c.vel.y, 1.4);
  EXPECT_GE(c.life, 0.9);
  EXPECT_LE(c.life, 1.6);
  double life = c.life;

  double top = 0.5;
  double t = 0;
  while (s.fx->crumbs[0].node->position().y > 0.02 + 1e-12 || t < 0.05) {
    s.run(0.005);
    t += 0.005;
    top = std::max(top, h->position().y);
    ASSERT_LT(t, 0.85);
  }
  EXPECT_GT(top, 0.52);  // it rose first
  const Fx::Crumb& landed = s.fx->crumbs[0];
  EXPECT_DOUBLE_EQ(landed.node->position().y, 0.02);  // the table plus half a crumb
  EXPECT_EQ(landed.vel.y, 0);
  EXPECT_LT(std::hypot(landed.vel.x, landed.vel.z), 0.7 * 0.3 * 1.0001);

  // Lies still until its life ends, shrinking over its last 0.3 s.
  Vec3 rest = h->position();
  double left = life - t;
  if (left > 0.35) {
    s.run(left - 0.35);
    EXPECT_EQ(h->position(), rest);
    EXPECT_EQ(h->scale(), Vec3(1, 1, 1));
    left = 0.35;
  }
  s.run(left - 0.15);
  EXPECT_EQ(h->position(), rest);
  EXPECT_NEAR(h->scale().x, 0.5, 0.03);
  s.run(0.16);
  EXPECT_FALSE(h);
  EXPECT_TRUE(s.fx->crumbs.empty());
}

TEST(FxCrumbs, ACrumbWhoseLifeEndsInTheAirVanishesThere) {
  FxScene s;
  s.fx->crumb_burst({0, 30, 0}, 3);
  std::vector<Handle<Node3D>> hs;
  for (auto& c : s.fx->crumbs) hs.push_back(c.node);
  s.run(1.55);
  for (auto& h : hs)
    if (h) {
      EXPECT_GT(h->position().y, 20);
    }
  s.run(0.1);
  for (auto& h : hs) EXPECT_FALSE(h);
}

TEST(FxCrumbs, ComeInTheBurstsColourAndShareItsMaterial) {
  FxScene s;
  s.fx->world = nullptr;  // without a world they settle at y = 0
  s.fx->crumb_burst({0, 0.3, 0}, 3);
  s.fx->crumb_burst({0, 0.3, 0}, 3, {1, 0.9, 0.5});
  auto plain = material_of(s.fx->crumbs[0].node);
  auto tinted = material_of(s.fx->crumbs[3].node);
  ASSERT_TRUE(plain && tinted);
  EXPECT_EQ(plain->albedo, eng::Color(1.0, 0.85, 0.45));
  EXPECT_EQ(tinted->albedo, eng::Color(1, 0.9, 0.5));
  EXPECT_EQ(plain->roughness, 0.6);
  EXPECT_EQ(material_of(s.fx->crumbs[2].node), plain);
  EXPECT_EQ(material_of(s.fx->crumbs[5].node), tinted);
  s.run(0.8);
  for (auto& c : s.fx->crumbs) EXPECT_EQ(c.node->position().y, 0);
}

TEST(FxStars, ShorterThanAFifthOfASecondShrinkFromTheStart) {
  FxScene s;
  auto* mouse = s.world->add<Node3D>("mouse");
  mouse->set_position({2, 0, 1});
  Handle<Node3D> h = s.fx->stars(mouse, 0.3, 0.1);
  EXPECT_EQ(h->parent(), mouse);
  EXPECT_EQ(h->position(), Vec3(0, 0.48, 0));
  EXPECT_EQ(h->child_count(), 3u);
  s.run(0.1);
  EXPECT_NEAR(h->scale().x, 0.6, 0.02);             // halfway from 1 to 0.2
  EXPECT_NEAR(h->yaw(), eng::TAU * 2 * 0.1, 1e-6);  // its spin has run its 0.1 s
  s.run(0.09);
  EXPECT_TRUE(h.alive());
  s.run(0.02);
  EXPECT_FALSE(h);

  // A long ring keeps its size until its last 0.2 s.
  Handle<Node3D> ring = s.fx->stars(mouse, 0.3, 1.0);
  s.run(0.78);
  EXPECT_NEAR(ring->scale().x, 1.0, 1e-9);
  s.run(0.12);
  EXPECT_NEAR(ring->scale().x, 0.6, 0.02);
}

TEST(FxText, FadesOverTheLastFortyPercentAndRises) {
  FxScene s;
  auto* label = dynamic_cast<eng::Label3D*>(
      s.fx->float_text({1, 0.2, 1}, "COMBO", {1, 0.8, 0.2, 1}, 80, 1.3));
  ASSERT_TRUE(label);
  Handle<eng::Label3D> h = label;
  EXPECT_EQ(label->font_size, 80);
  EXPECT_FALSE(label->depth_test);
  EXPECT_EQ(label->render_priority, 10);
  EXPECT_EQ(label->outline_render_priority, 9);
  EXPECT_NEAR(label->position().distance_to({1, 0.6, 1}), 0, 1e-12);
  EXPECT_NEAR(label->scale().x, 0.4, 1e-12);
  s.run(0.14);
  EXPECT_NEAR(label->scale().x, 1.0, 1e-6);  // popped (after its overshoot)
  s.run(0.63);                               // 0.77 s
  EXPECT_EQ(label->modulate.a, 1.0);
  EXPECT_EQ(label->outline_modulate.a, 1.0);
  s.run(0.27);  // 1.04 s: halfway through the fade from 0.78 s to 1.3 s
  EXPECT_NEAR(label->modulate.a, 0.5, 0.02);
  EXPECT_NEAR(label->outline_modulate.a, 0.5, 0.02);
  EXPECT_NEAR(label->position().y, 0.6 + 0.6 * 1.04 / 1.3, 0.01);
  s.run(0.28);
  EXPECT_FALSE(h);
}

// The texts of one slam (three kills close together, then the combo word a little higher)
// would print over one another: each starts clear of those still floating, by at least the
// height of the letters, as seen from the game's camera.
TEST(FxText, TextsOfOneSlamStackReadably) {
  FxScene s;
  ASSERT_TRUE(s.world->camera);
  const eng::Basis& cam = s.world->camera->world_transform().basis;
  Vec3 up = cam.y.normalized(), right = cam.x.normalized();
  struct Text {
    Vec3 at;
    const char* text;
    int size;
  };
  const Text slam[] = {{{1.0, 0, 1.0}, "+90", 56},
                       {{1.2, 0, 1.1}, "+90", 56},
                       {{0.9, 0, 0.8}, "+90", 56},
                       {{1.05, 0.5, 1.0}, "TRIPLE!", 80}};
  std::vector<eng::Label3D*> labels;
  for (const Text& t : slam)
    labels.push_back(dynamic_cast<eng::Label3D*>(
        s.fx->float_text(t.at, t.text, {1, 1, 1, 1}, t.size, t.size == 80 ? 1.3 : 0.9)));
  for (size_t i = 0; i < labels.size(); ++i)
    for (size_t j = i + 1; j < labels.size(); ++j) {
      Vec3 d = labels[j]->position() - labels[i]->position();
      double letters = 0.75 * 0.5 * (slam[i].size + slam[j].size) * 0.006;
      EXPECT_GE(d.dot(up), letters) << i << " and " << j;  // later ones above earlier ones
    }
  // The first one and the combo word's first place are where they always were.
  EXPECT_NEAR(labels[0]->position().distance_to({1.0, 0.4, 1.0}), 0, 1e-12);
  EXPECT_GT(labels[3]->position().y, 0.9);

  // A text well to the side, or one after the others have gone, is not moved.
  Vec3 far = Vec3{1, 0, 1} + right * 2.5;
  auto* aside = s.fx->float_text(far, "+10");
  EXPECT_NEAR(aside->position().distance_to(far + Vec3{0, 0.4, 0}), 0, 1e-12);
  s.run(1.35);
  auto* later = s.fx->float_text({1.0, 0, 1.0}, "+90", {1, 1, 1, 1}, 56);
  EXPECT_NEAR(later->position().distance_to({1.0, 0.4, 1.0}), 0, 1e-12);
}

TEST(FxFlyOff, EndsOnePointSixAwayAndPointSixBelowAtPointSixItsSize) {
  FxScene s;
  auto* mouse = s.world->add<Node3D>("mouse");
  mouse->set_position({1, 0.1, 2});
  mouse->set_yaw(0.7);
  auto* helmet = mouse->add<Node3D>("helmet");
  helmet->set_position({0, 0.2, 0});
  helmet->set_uniform_scale(0.8);
  Vec3 start = helmet->world_position();

  s.fx->fly_off(helmet, {1, 0, 0});
  EXPECT_EQ(helmet->parent(), s.fx);
  EXPECT_NEAR(helmet->world_position().distance_to(start), 0, 1e-9);  // kept its place
  Handle<Node3D> h = helmet;
  s.run(0.45);
  EXPECT_GT(helmet->position().y, start.y + 0.5);  // near the top of its arc
  s.run(0.45);
  Vec3 end = helmet->position();
  EXPECT_NEAR(std::hypot(end.x - start.x, end.z - start.z), 1.6, 1e-3);
  EXPECT_NEAR(end.y, start.y - 0.6, 1e-3);
  EXPECT_NEAR(helmet->rotation().x, 9, 1e-2);
  EXPECT_NEAR(helmet->rotation().y, 5, 1e-2);
  s.run(0.38);
  EXPECT_TRUE(h.alive());
  EXPECT_NEAR(helmet->scale().x, 0.8 * 0.6, 0.01);  // its shrinking began after 0.4 s
  s.run(0.04);
  EXPECT_FALSE(h);
}

TEST(FxMaterials, EveryFadingEffectFadesOnItsOwn) {
  FxScene s;
  Node3D* a = s.fx->dust_ring({0, 0, 0}, 0.5);
  Node3D* b = s.fx->dust_ring({1, 0, 0}, 0.5, {1.0, 0.9, 0.5, 0.45});
  auto ma = material_of(a), mb = material_of(b);
  ASSERT_TRUE(ma && mb);
  EXPECT_NE(ma, mb);
  EXPECT_EQ(ma->albedo, eng::Color(1.0, 0.95, 0.85, 0.7));
  EXPECT_EQ(mb->albedo.a, 0.45);
  EXPECT_TRUE(ma->unshaded);
  EXPECT_TRUE(ma->double_sided);
  EXPECT_TRUE(ma->transparent());
  EXPECT_FALSE(dynamic_cast<eng::MeshInstance*>(a)->cast_shadow);
  s.run(0.16);
  EXPECT_NEAR(ma->albedo.a, 0.35, 0.02);
  EXPECT_NEAR(a->scale().x, 0.6 * 0.5 + 0.9 * 0.5 * 0.875, 0.03);  // cubic ease-out at 1/2

  // The ghost: one pale material over every part of the copy, and the original untouched.
  auto* mouse = s.world->add<Node3D>("mouse");
  auto* body = mouse->add<eng::MeshInstance>("body", eng::Mesh::sphere(0.2));
  mouse->add<eng::MeshInstance>("head", eng::Mesh::sphere(0.1));
  mouse->set_position({2, 0.1, 1});
  mouse->set_scale({1.2, 0.4, 1.2});  // squashed
  Node3D* ghost = s.fx->ghost(*mouse, mouse->world_transform(), 1.1);
  EXPECT_EQ(body->material_override, nullptr);
  auto gm = material_of(ghost->find("body"));
  ASSERT_TRUE(gm);
  EXPECT_EQ(material_of(ghost->find("head")), gm);
  EXPECT_EQ(gm->albedo, eng::Color(0.92, 0.97, 1.0, 0.55));
  EXPECT_NEAR(ghost->scale().y, 1.1, 1e-9);  // the normal-shaped mouse
  EXPECT_NEAR(ghost->position().y, 0.15, 1e-9);
  EXPECT_NE(material_of(ghost->find("halo")), gm);
  s.run(1.29);
  EXPECT_NEAR(ghost->position().y, 0.15 + 1.4, 0.02);
  EXPECT_LT(gm->albedo.a, 0.01);
}
