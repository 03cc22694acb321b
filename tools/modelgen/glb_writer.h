#pragma once
// Binary glTF 2.0 (.glb): one JSON chunk and one BIN chunk, written byte for byte the same
// for the same scene.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/modelgen/scene.h"

namespace modelgen {

std::vector<uint8_t> write_glb(const Scene& scene);

}  // namespace modelgen
