#pragma once
// The small drawn medal of the achievements list and the toasts: a darker rim, a disc and a
// five-pointed star, gold once the achievement is unlocked and grey before. It lets the pointer
// through.
#include <memory>
#include <vector>

#include "engine/math/color.h"
#include "engine/ui/control.h"

namespace game {

class Badge : public eng::Control {
 public:
  explicit Badge(bool got_ = false, std::string name = {});
  bool got = false;

  static constexpr eng::Color GOLD{1.0, 0.78, 0.2};
  static constexpr eng::Color GREY{0.45, 0.4, 0.38};
  static constexpr eng::Color STAR_GOT{1, 1, 0.9};
  static constexpr eng::Color STAR_NOT{0.62, 0.58, 0.55};
  static constexpr double RIM_DARKEN = 0.45;
  static constexpr double DISC = 0.84;  // of the radius
  static constexpr double STAR_OUTER = 0.58, STAR_INNER = 0.25;

  eng::Color base_color() const { return got ? GOLD : GREY; }
  // The star's ten points for a centre and radius, point 0 straight up.
  static std::vector<eng::Vec2> star(eng::Vec2 centre, double r);

  void draw(eng::Painter& p) override;

 protected:
  Badge(const Badge&) = default;
  std::unique_ptr<eng::Node> clone_self() const override {
    return std::unique_ptr<eng::Node>(new Badge(*this));
  }
};

}  // namespace game
