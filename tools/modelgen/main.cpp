// modelgen: builds the game's glb models from code.
//   modelgen --layout=FILE --out=DIR [--only=NAME,NAME] [--preview=DIR]
// Same input, same bytes: the build runs it whenever the generator or the layout changes.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/modelgen/glb_writer.h"
#include "tools/modelgen/lod.h"
#include "tools/modelgen/models.h"
#include "tools/modelgen/preview.h"

namespace {

using namespace modelgen;

struct ModelEntry {
  const char* name;
  Scene (*build)(const Layout&);
};

// The build order; name is both what --only matches and the stem of the .glb and preview paths.
const ModelEntry MODELS[] = {
    {"kitchen", build_kitchen},
    {"plate", build_plate},
    {"props", build_props},
    {"cheese", build_cheese},
    {"mouse_grey", build_mouse_grey},
    {"mouse_brown", build_mouse_brown},
    {"rat", build_rat},
    {"king", build_king},
    {"helmet", build_helmet},
    {"crown", build_crown},
    {"trap", build_trap},
    {"slipper", build_slipper},
};

void usage() {
  std::fprintf(stderr,
               "usage: modelgen --layout=FILE --out=DIR [--only=NAME[,NAME...]] [--preview=DIR]\n");
}

// Writes through a temporary file and a rename, so a reader never sees half a model.
bool write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
  // Sits in the same directory as path, so the rename need not copy across file systems; the
  // process id keeps parallel runs apart.
  std::string tmp = path + ".tmp" + std::to_string(getpid());
  FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose stands first so the file is closed even after a short write, and its result counts
  // because buffered bytes may fail only here.
  ok = std::fclose(f) == 0 && ok;
  if (ok) ok = std::rename(tmp.c_str(), path.c_str()) == 0;
  if (!ok) std::remove(tmp.c_str());
  return ok;
}

// Matches whole comma-separated names; an empty list selects every model. With "king,rat" the
// spans are 0-4 and 5-8, then start becomes 9, past the size of 8, and the loop ends. "mouse" does
// not select mouse_grey.
bool wanted(const std::string& only, const char* name) {
  if (only.empty()) return true;
  size_t start = 0;
  while (start <= only.size()) {
    size_t end = only.find(',', start);
    if (end == std::string::npos) end = only.size();
    if (only.compare(start, end - start, name) == 0) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  std::string layout_path, out_dir, only, preview_dir;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&](const char* key, std::string& into) {
      size_t n = std::strlen(key);
      if (a.compare(0, n, key) != 0) return false;
      into = a.substr(n);
      return true;
    };
    // The chain stops at the first key that matches. An argument matching none exits with 2, while
    // a failed layout read or model write gives 1.
    if (!value("--layout=", layout_path) && !value("--out=", out_dir) && !value("--only=", only) &&
        !value("--preview=", preview_dir)) {
      usage();
      return 2;
    }
  }
  if (layout_path.empty() || out_dir.empty()) {
    usage();
    return 2;
  }
  Layout layout;
  std::string error;
  if (!read_layout(layout_path, layout, error)) {
    std::fprintf(stderr, "modelgen: %s\n", error.c_str());
    return 1;
  }
  int failures = 0;
  for (const ModelEntry& m : MODELS) {
    if (!wanted(only, m.name)) continue;
    Scene scene = m.build(layout);
    // Has to run before write_glb, or the file would lack the coarser levels.
    add_levels_of_detail(scene);
    std::string path = out_dir + "/" + m.name + ".glb";
    if (!write_file(path, write_glb(scene))) {
      std::fprintf(stderr, "modelgen: cannot write %s\n", path.c_str());
      // A failed write is counted and the loop goes on, so the remaining models still get their
      // turn.
      ++failures;
    }
    if (!preview_dir.empty()) write_previews(scene, preview_dir + "/" + m.name);
  }
  return failures == 0 ? 0 : 1;
}
