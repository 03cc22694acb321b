// The rewarded-advert flow with a scripted plugin on a headless tree: when and how often the
// reward runs, when the sound is muted, and when a request counts as under way.
#include "game/ads.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Plays scripted adverts against the rewarded-advert flow on a scene tree stepped by hand, so
// every delay is measured in tree time. Phone owns the tree and records the mute calls, while
// ScriptedPlugin reads that tree's clock and answers through the closed and failed signals. Each
// test builds the Phone, then the plugin, then Ads from setup(), because the later objects refer
// to the earlier ones and must go first.
constexpr double DT = 0.05;
constexpr double NEVER = -1;

// An advert that becomes ready at `ready_at` seconds (NEVER: never), starts or not when
// shown, and once started closes, fails or says nothing `end_after` seconds later.
class ScriptedPlugin : public game::AdPlugin {
 public:
  // SILENT lets show() succeed but starts no timer, so neither signal ever comes and only the
  // flow's own guard can end the request.
  enum class End { CLOSES, FAILS, SILENT };

  ScriptedPlugin(eng::SceneTree& tree, double ready_at, bool starts, End end, double end_after)
      : tree_(tree), ready_at_(ready_at), starts_(starts), end_(end), end_after_(end_after) {}

  void initialise(const std::string& unit) override { units.push_back(unit); }
  // The 1e-9 slack absorbs rounding in a clock built from 0.05 s steps: without it a time meant to
  // be 3.1 but summed slightly below would count as not ready. NEVER is negative and fails the
  // first test.
  bool is_ready() override { return ready_at_ >= 0 && tree_.time() >= ready_at_ - 1e-9; }
  bool show() override {
    // Counted before the refusal below, so an attempt that does not start is counted too.
    ++shows;
    if (!is_ready() || !starts_) return false;
    shown_at = tree_.time();
    // The callbacks hold this plugin's address, so the tree must not be stepped past end_after_
    // once the plugin is gone.
    if (end_ == End::CLOSES) tree_.create_timer(end_after_, [this] { closed.emit(); });
    if (end_ == End::FAILS) tree_.create_timer(end_after_, [this] { failed.emit("no fill"); });
    return true;
  }

  std::vector<std::string> units;
  int shows = 0;
  double shown_at = -1;

 private:
  eng::SceneTree& tree_;
  double ready_at_;
  bool starts_;
  End end_;
  double end_after_;
};

struct Phone {
  eng::SceneTree tree;
  // The calls in order, true for mute and false for unmute, so a repeated or missing call shows as
  // well as a wrong one.
  std::vector<bool> ducks;
  game::AdsSetup setup(game::AdPlugin* plugin, const std::string& platform = "Android") {
    game::AdsSetup s;
    s.platform = platform;
    s.plugin = plugin;
    s.tree = &tree;
    s.duck = [this](bool on) { ducks.push_back(on); };
    return s;
  }
};

TEST(Ads, EachScriptRewardsOnceAtItsTimeAndMutesOnlyWhileAVideoShows) {
  using End = ScriptedPlugin::End;
  struct Case {
    const char* what;
    double ready_at;
    bool starts;
    End end;
    double end_after;
    double shown_at;  // -1: no advert showed
    double reward_at;
    std::vector<bool> ducks;
  };
  // Times count from the tree's start. In the second case the advert shows at 3.25 and closes 2 s
  // later, so the reward is due at 5.25. A refused show still mutes and unmutes, and rewards at
  // once; with no advert ready there is no mute call at all.
  const Case cases[] = {
      {"ready at once, closes", 0, true, End::CLOSES, 5, 0, 5, {true, false}},
      {"ready after 3.1 s: shown at the next step",
       3.1,
       true,
       End::CLOSES,
       2,
       3.25,
       5.25,
       {true, false}},
      {"never ready: rewarded after the whole wait", NEVER, true, End::CLOSES, 1, -1, 8, {}},
      {"the show does not start", 0, false, End::CLOSES, 1, -1, 0, {true, false}},
      {"fails while showing", 0, true, End::FAILS, 1, 0, 1, {true, false}},
      {"never answers: the guard ends it",
       0,
       true,
       End::SILENT,
       0,
       0,
       game::AD_GUARD,
       {true, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Phone phone;
    ScriptedPlugin plugin(phone.tree, c.ready_at, c.starts, c.end, c.end_after);
    game::Ads ads(phone.setup(&plugin));
    ASSERT_TRUE(ads.available());
    EXPECT_EQ(plugin.units, std::vector<std::string>{game::UNIT});

    int rewards = 0, ignored = 0;
    double rewarded_at = -1;
    ads.show_for_reward([&] {
      ++rewards;
      rewarded_at = phone.tree.time();
    });
    // Asked only while the first request is open. Where the show does not start, the reward has
    // already run inside the call, and a second request would rightly be rewarded.
    if (ads.is_busy()) ads.show_for_reward([&] { ++ignored; });  // one request at a time
    phone.tree.set_paused(true);                                 // the wait runs on while paused
    bool busy_before = true;
    // Runs 5 s past the guard, so a second reward arriving late would still be counted.
    while (phone.tree.time() < game::AD_GUARD + 5) {
      // Looked at before each step and only until the reward, so a request that stops being busy
      // without rewarding turns the flag false for good.
      if (rewards == 0) busy_before = busy_before && ads.is_busy();
      phone.tree.step(DT);
    }
    EXPECT_EQ(rewards, 1);
    EXPECT_EQ(ignored, 0);
    // Timers can only fire on a step, hence a tolerance of one step.
    EXPECT_NEAR(rewarded_at, c.reward_at, DT + 1e-6);
    EXPECT_EQ(phone.ducks, c.ducks);
    EXPECT_TRUE(busy_before);
    EXPECT_FALSE(ads.is_busy());
    EXPECT_NEAR(plugin.shown_at, c.shown_at, DT + 1e-6);
  }
}

TEST(Ads, AnEventWithNoRequestOnlyUnmutes) {
  Phone phone;
  ScriptedPlugin plugin(phone.tree, 0, true, ScriptedPlugin::End::SILENT, 0);
  game::Ads ads(phone.setup(&plugin));
  // The signals are fired by hand here; the SILENT script adds none of its own.
  plugin.closed.emit();
  plugin.failed.emit("late");
  EXPECT_EQ(phone.ducks, (std::vector<bool>{false, false}));
  EXPECT_FALSE(ads.is_busy());
  int rewards = 0;
  ads.show_for_reward([&] { ++rewards; });
  EXPECT_TRUE(ads.is_busy());
  plugin.closed.emit();
  plugin.closed.emit();  // a second close rewards nothing more
  EXPECT_EQ(rewards, 1);
}

TEST(Ads, WithoutAPluginInUseTheRewardRunsInsideTheCall) {
  Phone phone;
  ScriptedPlugin plugin(phone.tree, 0, true, ScriptedPlugin::End::CLOSES, 1);
  struct Case {
    const char* what;
    game::AdsSetup setup;
  };
  // The same Android setup with a working plugin, so the autotest flag alone must keep the plugin
  // out of use.
  game::AdsSetup autotest = phone.setup(&plugin);
  autotest.autotest = true;
  const Case cases[] = {
      {"desktop", phone.setup(&plugin, "Linux")},
      {"browser", phone.setup(&plugin, "Web")},
      {"no plugin in the build", phone.setup(nullptr)},
      {"the self-check run", autotest},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    game::Ads ads(c.setup);
    EXPECT_FALSE(ads.available());
    int rewards = 0;
    ads.show_for_reward([&] { ++rewards; });
    EXPECT_EQ(rewards, 1);
    EXPECT_FALSE(ads.is_busy());
  }
  // One plugin serves all the cases, so these totals show that none of them initialised it, showed
  // an advert or touched the sound.
  EXPECT_TRUE(plugin.units.empty());
  EXPECT_EQ(plugin.shows, 0);
  EXPECT_TRUE(phone.ducks.empty());
}

}  // namespace
