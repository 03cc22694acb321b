#pragma once
// Easing curves: each maps progress t in [0, 1] to an eased value (0 at 0, 1 at 1).

namespace eng {

enum class Trans { LINEAR, SINE, CUBIC, QUAD, BACK, ELASTIC };
enum class Ease { IN, OUT, IN_OUT };

double ease(Trans trans, Ease ease, double t);

}  // namespace eng
