// The interface gallery drawn by the viewer under the display, in both window shapes: its panel's
// gold border where the panel lies, round corners, and the title's outlined text in its colours.
#include <gtest/gtest.h>
#include <stb_image.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/ui/geometry.h"

namespace eng::test {
namespace {

namespace fs = std::filesystem;

// The viewer is built next to the tests folder.
fs::path viewer_path() {
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : self.parent_path().parent_path() / "viewer";
}

// Where the gallery scene puts its panel in a window of this size.
Rect2 panel_rect(Vec2 window) {
  double w = std::min(window.x - 24, 760.0);
  double top = window.x < window.y ? 150 : 96;
  return {{(window.x - w) / 2, top}, {w, window.y - top - 44}};
}

class Shot {
 public:
  bool load(const fs::path& file) {
    int channels = 0;
    data_ = stbi_load(file.c_str(), &w_, &h_, &channels, 3);
    return data_ != nullptr;
  }
  ~Shot() { stbi_image_free(data_); }
  int width() const { return w_; }
  int height() const { return h_; }
  std::array<int, 3> at(double x, double y) const {
    const unsigned char* p = data_ + (size_t(y) * w_ + size_t(x)) * 3;
    return {p[0], p[1], p[2]};
  }
  // Pixels within tol of a colour inside a rectangle.
  int count(Rect2 r, std::array<int, 3> c, int tol) const {
    int n = 0;
    for (int y = int(r.position.y); y < int(r.end().y); ++y)
      for (int x = int(r.position.x); x < int(r.end().x); ++x) n += near(at(x, y), c, tol);
    return n;
  }
  static bool near(std::array<int, 3> a, std::array<int, 3> b, int tol) {
    for (int i = 0; i < 3; ++i)
      if (std::abs(a[i] - b[i]) > tol) return false;
    return true;
  }

 private:
  unsigned char* data_ = nullptr;
  int w_ = 0, h_ = 0;
};

const std::array<int, 3> EDGE{255, 209, 89};        // the panels' border
const std::array<int, 3> TITLE_GOLD{255, 217, 64};  // the title's fill
const std::array<int, 3> OUTLINE{64, 31, 10};       // every text outline

TEST(Gallery, DrawsTheGameLookInBothWindowShapes) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  fs::path viewer = viewer_path();
  if (viewer.empty() || !fs::exists(viewer)) GTEST_SKIP() << "no viewer built at " << viewer;
  for (Vec2 size : {Vec2{1280, 720}, Vec2{720, 1280}}) {
    const std::string tag = std::to_string(int(size.x)) + "x" + std::to_string(int(size.y));
    fs::path dir =
        fs::temp_directory_path() / ("tarvoline-gallery-" + std::to_string(getpid()) + "-" + tag);
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::string cmd = viewer.string() + " --scene=gallery --size=" + tag +
                      " --shot=" + dir.string() + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    Shot shot;
    ASSERT_TRUE(shot.load(dir / "01_gallery.png")) << tag;
    ASSERT_EQ(shot.width(), int(size.x));
    ASSERT_EQ(shot.height(), int(size.y));

    Rect2 panel = panel_rect(size);
    Vec2 a = panel.position, b = panel.end();
    const double mid_y = (a.y + b.y) / 2, mid_x = (a.x + b.x) / 2;
    EXPECT_TRUE(Shot::near(shot.at(a.x + 1, mid_y), EDGE, 12)) << tag << ": left border";
    EXPECT_TRUE(Shot::near(shot.at(b.x - 2, mid_y), EDGE, 12)) << tag << ": right border";
    EXPECT_TRUE(Shot::near(shot.at(mid_x, a.y + 1), EDGE, 12)) << tag << ": top border";
    EXPECT_TRUE(Shot::near(shot.at(mid_x, b.y - 2), EDGE, 12)) << tag << ": bottom border";
    EXPECT_FALSE(Shot::near(shot.at(a.x + 1, a.y + 1), EDGE, 40)) << tag << ": round corner";
    EXPECT_FALSE(Shot::near(shot.at(mid_x, a.y - 4), EDGE, 40)) << tag << ": border 3 px wide";

    // The title, outlined, across the top of the panel.
    Rect2 title{{mid_x - 250, a.y + 10}, {500, 110}};
    EXPECT_GT(shot.count(title, TITLE_GOLD, 24), 2000) << tag << ": title fill";
    EXPECT_GT(shot.count(title, OUTLINE, 24), 2000) << tag << ": title outline";
    fs::remove_all(dir);
  }
}

}  // namespace
}  // namespace eng::test
