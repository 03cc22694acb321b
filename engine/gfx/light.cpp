/*
 * Derives a directional light's travel direction from its normalised world z axis.
 */
#include "engine/gfx/light.h"

namespace eng {

Vec3 DirectionalLight::direction() const {
  return (-world_transform().basis.z).normalized();
}

}  // namespace eng
