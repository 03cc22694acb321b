/*
 * Maps quality names to levels and levels to settings, and in automatic mode steps the level by
 * measured frame times. Times gather into windows: one mean over budget steps down at once, while
 * stepping up takes two roomy windows in a row. Forcing a level stops the stepping until set_auto.
 */
#include "engine/gfx/quality.h"

#include "engine/core/log.h"

namespace eng {

const char* quality_name(QualityLevel q) {
  switch (q) {
    case QualityLevel::LOW:
      return "low";
    case QualityLevel::MEDIUM:
      return "medium";
    case QualityLevel::HIGH:
      return "high";
  }
  return "high";
}

bool parse_quality(std::string_view text, bool& automatic, QualityLevel& level) {
  if (text == "auto") {
    automatic = true;
    return true;
  }
  for (QualityLevel q : {QualityLevel::LOW, QualityLevel::MEDIUM, QualityLevel::HIGH}) {
    if (text != quality_name(q)) continue;
    automatic = false;
    level = q;
    return true;
  }
  return false;
}

QualitySettings quality_settings(QualityLevel q) {
  switch (q) {
    case QualityLevel::LOW:
      return {0.6, 1, 8, 3, 50, true, 1.5, true};
    case QualityLevel::MEDIUM:
      return {0.75, 1, 8, 3, 40, true, 1.0, true};
    case QualityLevel::HIGH:
      return {1.0, 3, 4, 4, 30, true, 0};
  }
  return {};
}

void QualityController::force(QualityLevel q) {
  automatic_ = false;
  custom_ = false;
  change(q);
}

void QualityController::force(QualityLevel q, const QualitySettings& s) {
  // Must come first, as it clears custom_.
  force(q);
  custom_ = true;
  custom_settings_ = s;
}

void QualityController::set_auto(QualityLevel start) {
  automatic_ = true;
  custom_ = false;
  // Zero means not measured, so the first estimates fall back to doubling the mean.
  for (int i = 0; i < 3; ++i) left_at_[i] = below_after_[i] = 0;
  change(start);
}

void QualityController::change(QualityLevel to, double mean_ms) {
  if (to != level_)
    log_info("quality", "%s -> %s%s (frames %.1f ms)", quality_name(level_), quality_name(to),
             automatic_ ? " (auto)" : "", mean_ms);
  level_ = to;
  window_ms_ = window_frames_ = 0;
  roomy_windows_ = 0;
}

void QualityController::frame_done(double ms) {
  // Written as a negation so that NaN is rejected too.
  if (!automatic_ || !(ms >= 0)) return;
  window_ms_ += ms;
  window_frames_ += 1;
  if (window_ms_ < WINDOW_MS) return;
  double mean = window_ms_ / window_frames_;
  window_ms_ = window_frames_ = 0;
  int l = int(level_);
  // This mean pairs with left_at_ of the level above to give the cost ratio between the two.
  if (first_window_after_down_) {
    first_window_after_down_ = false;
    below_after_[l] = mean;
  }
  if (mean > BUDGET_MS && l > 0) {
    left_at_[l] = mean;
    change(QualityLevel(l - 1), mean);
    first_window_after_down_ = true;
    return;
  }
  if (l == 2) return;
  // Would the level above fit now?
  double expected = left_at_[l + 1] > 0 && below_after_[l] > 0
                        ? left_at_[l + 1] * mean / below_after_[l]
                        : mean * 2.0;
  // If the level above was left at 20 ms and this one then began at 10, a mean of 8 now predicts
  // 20 * 8 / 10 = 16 ms. One window that is not roomy restarts the count.
  roomy_windows_ = expected < BUDGET_MS * 0.85 ? roomy_windows_ + 1 : 0;
  if (roomy_windows_ >= 2) change(QualityLevel(l + 1), mean);
}

}  // namespace eng
