/*
 * Counts or records the calls each emit makes, for plain, one-shot and node-bound connections and
 * for listeners that change the connections during an emit. Where a node is the listener, a tree
 * step separates being queued for removal from being gone.
 */
#include <gtest/gtest.h>

#include "engine/core/scene_tree.h"
#include "engine/core/signal.h"

using namespace eng;

TEST(Signal, DeliversToEveryListenerInOrder) {
  Signal<int> s;
  std::vector<int> got;
  s.connect([&](int v) { got.push_back(v); });
  s.connect([&](int v) { got.push_back(v * 10); });
  s.emit(3);
  EXPECT_EQ(got, (std::vector<int>{3, 30}));
}

TEST(Signal, OneShotAndDisconnect) {
  Signal<> s;
  int once = 0, many = 0;
  s.connect_once([&] { ++once; });
  Connection c = s.connect([&] { ++many; });
  s.emit();
  s.emit();
  c.disconnect();
  s.emit();
  EXPECT_EQ(once, 1);
  EXPECT_EQ(many, 2);
  EXPECT_FALSE(c.connected());
}

TEST(Signal, BoundConnectionDiesWithListener) {
  SceneTree tree;
  Signal<> s;
  int calls = 0;
  auto* listener = tree.root().add<Node>("l");
  s.connect([&] { ++calls; }, listener);
  s.emit();
  listener->queue_free();
  s.emit();  // queued: skipped
  tree.step(0.016);
  s.emit();  // gone
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(s.listener_count(), 0u);
}

TEST(Signal, ListenersMayDisconnectOrAddDuringEmit) {
  Signal<> s;
  int a = 0, b = 0, late = 0;
  // Declared before the first listener so that the lambda can capture it by reference; it receives
  // its connection only afterwards.
  Connection cb;
  s.connect([&] {
    ++a;
    cb.disconnect();  // disconnects the next listener before it runs
    s.connect([&] { ++late; });
  });
  cb = s.connect([&] { ++b; });
  s.emit();
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 0);
  EXPECT_EQ(late, 0) << "added during emit: from the next emit on";
  // Calls the listener added by the first emit. The one added during this emit waits in turn, so
  // late is 1, not 2.
  s.emit();
  EXPECT_EQ(late, 1);
}

TEST(Signal, ListenerRemovingItselfDuringEmitIsSafe) {
  SceneTree tree;
  Signal<int> s;
  struct Self : Node {
    int got = 0;
  };
  auto* n = tree.root().add<Self>();
  s.connect(
      [n](int v) {
        n->got += v;
        n->queue_free();
      },
      n);
  s.emit(1);
  s.emit(1);
  EXPECT_EQ(n->got, 1) << "queued for removal: no further calls";
  tree.step(0.016);
  s.emit(1);  // the node is gone: nothing may touch it
  EXPECT_EQ(s.listener_count(), 0u);
}
