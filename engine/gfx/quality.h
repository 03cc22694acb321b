#pragma once
// How much the renderer spends on a frame, in three levels, and the controller that picks the
// level from the frames' own times so that a player never has to. At "high" the frame is drawn
// as designed; "medium" and "low" draw the scene at 75 % and 60 % of the window's size (the
// final pass finishes it at that size, smoothing its edges, then it is scaled up and sharpened),
// with one tap of the shadow map instead of three, the glow at half its resolution (one level
// fewer, so it spreads as far), coarser levels of detail and the cheap lighting.
//
// The automatic controller steps down when the frames have taken more than 25 ms on average for
// two seconds, and steps back up when there is room: after two windows of two seconds each in
// which the level above is expected to fit (its time, as measured when it was left, scaled by
// how the frame has changed since) with 15 % to spare, or, for a level never left, when twice
// the frames' time would fit with as much to spare. So it never swings between two levels on a
// steady load.
#include <string_view>

namespace eng {

enum class QualityLevel { LOW, MEDIUM, HIGH };

const char* quality_name(QualityLevel q);
// "low", "medium", "high" or "auto"; false for anything else (the outputs are then untouched).
bool parse_quality(std::string_view text, bool& automatic, QualityLevel& level);

struct QualitySettings {
  double render_scale = 1.0;  // of the window's size, for the scene and its post chain
  int shadow_taps = 3;        // filtered taps of the shadow map: 3 (soft) or 1
  int glow_first_step = 4;    // the glow chain starts at 1/N of the scene's size
  int glow_levels = 4;        // and has this many levels (2 to 4), each half the one before
  // Levels of detail: the screen area each drawn triangle should have at least.
  double pixels_per_triangle = 6;
  // Edge smoothing in the final pass.
  bool smooth_edges = true;
  // How much the scale-up of a scene drawn smaller than the window sharpens it (0: bilinear, 1:
  // the most).
  double sharpen = 0;
  // The cheap lighting in lit programs: only the sun has a highlight, and no powers of a
  // variable (see LitVariant).
  bool lite_lighting = false;
};
QualitySettings quality_settings(QualityLevel q);

class QualityController {
 public:
  static constexpr double BUDGET_MS = 25.0;
  static constexpr double WINDOW_MS = 2000.0;

  void force(QualityLevel q);
  // A fixed level with its settings changed, to measure or compare one setting at that level
  // (until the next force or set_auto).
  void force(QualityLevel q, const QualitySettings& s);
  void set_auto(QualityLevel start = QualityLevel::HIGH);
  bool automatic() const { return automatic_; }
  QualityLevel level() const { return level_; }
  QualitySettings settings() const { return custom_ ? custom_settings_ : quality_settings(level_); }

  // One frame took `ms` (wall-clock, from one frame's start to the next). Only the automatic
  // controller acts on it. Each change of level is logged (info) with the time that caused it.
  void frame_done(double ms);

 private:
  void change(QualityLevel to, double mean_ms = -1);

  bool automatic_ = false;
  bool custom_ = false;
  QualitySettings custom_settings_;
  QualityLevel level_ = QualityLevel::HIGH;
  double window_ms_ = 0, window_frames_ = 0;
  int roomy_windows_ = 0;
  // Per level: the mean frame time when it was left for being too slow (0: never), and the mean
  // of the first window at the level below right after.
  double left_at_[3] = {0, 0, 0};
  double below_after_[3] = {0, 0, 0};
  bool first_window_after_down_ = false;
};

}  // namespace eng
