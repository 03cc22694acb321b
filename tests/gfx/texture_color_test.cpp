// Colour encoding and generated textures, headless.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/gfx/texture.h"
#include "engine/math/color.h"

namespace eng {
namespace {

TEST(SrgbConversion, KnownValues) {
  struct Case {
    double srgb, linear;
  };
  const Case cases[] = {
      {0, 0},
      {1, 1},
      {0.5, 0.2140411},
      {0.2, 0.0331048},
      {0.8, 0.6038273},
      {128 / 255.0, 0.2158605},
      {0.04045, 0.0031308},  // where the straight segment meets the curve
      {0.01, 0.0007740},     // on the straight segment
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(Color::srgb_to_linear(c.srgb), c.linear, 1e-6) << c.srgb;
    EXPECT_NEAR(Color::linear_to_srgb(c.linear), c.srgb, 2e-6) << c.linear;
  }
}

TEST(SrgbConversion, RoundTripsAndRisesSteadilyWithoutAJumpAtTheKnee) {
  double last = -1;
  for (int i = 0; i <= 1000; ++i) {
    double s = i / 1000.0, l = Color::srgb_to_linear(s);
    EXPECT_NEAR(Color::linear_to_srgb(l), s, 1e-9);
    EXPECT_GT(l, last);
    last = l;
  }
  // Both pieces meet: no step either side of the knee.
  EXPECT_NEAR(Color::srgb_to_linear(0.04045 - 1e-9), Color::srgb_to_linear(0.04045 + 1e-9), 1e-7);
}

TEST(SrgbConversion, ColoursConvertTheirChannelsButNotAlpha) {
  Color c = Color(0.5, 0.2, 1, 0.3).to_linear();
  EXPECT_NEAR(c.r, 0.2140411, 1e-6);
  EXPECT_NEAR(c.g, 0.0331048, 1e-6);
  EXPECT_NEAR(c.b, 1, 1e-12);
  EXPECT_DOUBLE_EQ(c.a, 0.3);
  Color back = c.to_srgb();
  EXPECT_NEAR(back.r, 0.5, 1e-9);
  EXPECT_DOUBLE_EQ(back.a, 0.3);
}

// The colour of a pixel as bytes, 0..255.
struct Bytes {
  int r, g, b, a;
};
Bytes bytes_at(const Texture& t, int x, int y) {
  const uint8_t* p = &t.pixels[(size_t(y) * t.width + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}
void expect_bytes(Bytes got, Color want, const std::string& where) {
  EXPECT_NEAR(got.r, want.r * 255, 1.0) << where;
  EXPECT_NEAR(got.g, want.g * 255, 1.0) << where;
  EXPECT_NEAR(got.b, want.b * 255, 1.0) << where;
  EXPECT_NEAR(got.a, want.a * 255, 1.0) << where;
}

const Color RED{1, 0, 0, 1}, GREEN{0, 1, 0, 1}, CLEAR_BLUE{0, 0, 1, 0};

TEST(RadialGradient, HoldsItsStopsAndBlendsBetweenThem) {
  // Stops given out of order on purpose.
  auto tex = Texture::radial_gradient(65, 65, {{1, CLEAR_BLUE}, {0, RED}, {0.5, GREEN}});
  ASSERT_TRUE(tex);
  ASSERT_EQ(tex->width, 65);
  ASSERT_EQ(tex->height, 65);
  ASSERT_EQ(tex->pixels.size(), size_t(65 * 65 * 4));
  expect_bytes(bytes_at(*tex, 32, 32), RED, "centre");
  // Beyond the radius (the corners): the last stop, transparent.
  expect_bytes(bytes_at(*tex, 0, 0), CLEAR_BLUE, "corner");
  expect_bytes(bytes_at(*tex, 64, 64), CLEAR_BLUE, "corner");
  // Along the middle row the distance from the centre is known, so is the colour.
  for (int x = 33; x < 65; ++x) {
    double t = ((x + 0.5) / 65 - 0.5) / 0.5;
    Color want = t <= 0.5 ? lerp(RED, GREEN, t / 0.5)
                 : t < 1  ? lerp(GREEN, CLEAR_BLUE, (t - 0.5) / 0.5)
                          : CLEAR_BLUE;
    expect_bytes(bytes_at(*tex, x, 32), want, "column " + std::to_string(x));
  }
  // Round: the same at the same distance in every direction.
  for (int d = 1; d <= 32; d += 7) {
    Bytes right = bytes_at(*tex, 32 + d, 32);
    for (Bytes other :
         {bytes_at(*tex, 32 - d, 32), bytes_at(*tex, 32, 32 + d), bytes_at(*tex, 32, 32 - d)}) {
      EXPECT_EQ(other.r, right.r);
      EXPECT_EQ(other.a, right.a);
    }
  }
}

TEST(RadialGradient, ASmallerRadiusReachesTheLastStopSooner) {
  auto tex = Texture::radial_gradient(64, 64, {{0, RED}, {1, GREEN}}, 0.25);
  ASSERT_TRUE(tex);
  // 16 pixels (a quarter of the width) out and beyond: the last stop.
  expect_bytes(bytes_at(*tex, 32 + 16, 31), GREEN, "at the radius");
  expect_bytes(bytes_at(*tex, 63, 31), GREEN, "beyond it");
  Bytes mid = bytes_at(*tex, 32 + 8, 31);
  EXPECT_GT(mid.r, 60);
  EXPECT_GT(mid.g, 60);
}

TEST(RadialGradient, FewStopsAndOddSizes) {
  struct Case {
    const char* what;
    int w, h;
    std::vector<GradientStop> stops;
    Color everywhere;
  };
  const Case cases[] = {
      {"one stop", 16, 16, {{0.3, GREEN}}, GREEN},
      {"no stops", 8, 8, {}, {1, 1, 1, 1}},
      {"zero size", 0, -4, {{0, RED}}, RED},
  };
  for (const Case& c : cases) {
    auto tex = Texture::radial_gradient(c.w, c.h, c.stops);
    ASSERT_TRUE(tex) << c.what;
    EXPECT_GE(tex->width, 1) << c.what;
    EXPECT_GE(tex->height, 1) << c.what;
    for (int y = 0; y < tex->height; ++y)
      for (int x = 0; x < tex->width; ++x) expect_bytes(bytes_at(*tex, x, y), c.everywhere, c.what);
  }
}

TEST(TextureDecoding, NotAnImageGivesNothing) {
  const uint8_t junk[] = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_EQ(Texture::from_encoded(junk, sizeof junk), nullptr);
  EXPECT_EQ(Texture::from_encoded(nullptr, 0), nullptr);
}

}  // namespace
}  // namespace eng
