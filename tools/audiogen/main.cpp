// audiogen: designs the game's recorded effects and writes them as Ogg Vorbis files.
//   audiogen --out=DIR [--only=NAME]
#include <cstdio>
#include <optional>
#include <string>

#include "engine/audio/ogg_writer.h"
#include "tools/audiogen/effects.h"
#include "tools/common/tool_args.h"

namespace {

bool write_effect(const std::string& dir, const std::string& name) {
  // render() returns an empty buffer for a name without a design, so each entry in
  // effects::names() needs one in the design table.
  dsp::Buffer b = effects::render(name);
  eng::OggSettings settings;
  settings.rate = effects::RATE;
  settings.quality = 0.5f;
  settings.title = name;
  std::string path = dir + "/" + name + ".ogg";
  if (!eng::write_ogg_vorbis_file(path, {b}, settings)) {
    std::fprintf(stderr, "audiogen: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<tools::OutArgs> args = tools::parse_out_args(argc, argv);
  if (!args) return tools::usage("audiogen");
  // An empty --only selects every effect. Another value must match a listed name before anything
  // is rendered, so a misspelt one ends with the usage line and no file.
  bool known = args->only.empty();
  for (const std::string& name : effects::names()) known = known || name == args->only;
  if (!known) return tools::usage("audiogen");

  for (const std::string& name : effects::names()) {
    if (!args->only.empty() && name != args->only) continue;
    // Stops at the first failure; effects written earlier in the run stay on disk.
    if (!write_effect(args->out, name)) return 1;
  }
  return 0;
}
