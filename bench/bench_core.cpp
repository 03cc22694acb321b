// One frame of a busy scene tree: 1,000 nodes, 500 running tweens and 100 timers.
#include <benchmark/benchmark.h>

#include "engine/core/node3d.h"
#include "engine/core/scene_tree.h"

namespace {

// Times stepping a tree of turning nodes while looping tweens write to a shared sum and to node
// positions, and timers start their successors as they fire.
class Spinner : public eng::Node3D {
 public:
  void update(double dt) override { set_yaw(yaw() + dt); }
};

void BM_TreeFrame(benchmark::State& state) {
  eng::SceneTree tree;
  std::vector<Spinner*> nodes;
  // 10 groups of 100: a realistic mix of depth and breadth.
  for (int g = 0; g < 10; ++g) {
    auto* group = tree.root().add<Spinner>();
    nodes.push_back(group);
    for (int i = 0; i < 99; ++i) nodes.push_back(group->add<Spinner>());
  }
  double sink = 0;
  // Even indices 0 to 998 give every tween its own node, so the tree needs at least 999 nodes.
  for (int i = 0; i < 500; ++i) {
    auto tw = nodes[size_t(i) * 2]->create_tween();
    tw->set_loops();
    tw->tween_value<double>([&sink](double v) { sink += v; }, 0.0, 1.0, 0.5 + i * 0.001)
        .set_trans(eng::Trans::SINE);
    tw->tween_value<eng::Vec3>([n = nodes[size_t(i) * 2]](eng::Vec3 p) { n->set_position(p); },
                               {0, 0, 0}, {1, 0, 1}, 0.7);
  }
  int fired = 0;
  // The lambda receives itself as an argument because it cannot name itself; the callback copies
  // self and i, which would otherwise dangle once this call returns.
  auto rearm = [&](auto&& self, int i) -> void {
    // Delays run from 0.05 to 0.14: i = 37 gives 0.05 + 7 * 0.01 = 0.12.
    tree.create_timer(
        0.05 + (i % 10) * 0.01,
        [&, i, self] {
          ++fired;
          self(self, i);
        },
        nodes[size_t(i)]);
  };
  for (int i = 0; i < 100; ++i) rearm(rearm, i);
  for (auto _ : state) {
    tree.step(1.0 / 60.0);
    benchmark::DoNotOptimize(sink);
  }
  state.counters["nodes"] = double(nodes.size());
  state.counters["tweens"] = double(tree.running_tweens());
  // Reported per second of measured time, so cheaper frames raise it.
  state.counters["timers_fired"] = benchmark::Counter(fired, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TreeFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
