/*
 * Checks that the real project has its needed files, and that a faulty one is reported by name
 * with the reason. Each faulty case fills a temporary folder with links, spoils one file and
 * points the global project folder there. That setting outlives a test, so the real folder is
 * noted first and put back afterwards.
 */
#include "game/essentials.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/gfx/glb.h"
#include "engine/gfx/material.h"
#include "engine/io/files.h"
#include "tests/io/temp_dir.h"

namespace {

// A project folder whose files are links to the real ones, less one that is missing or broken.
class Essentials : public ::testing::Test {
 protected:
  void SetUp() override { real_ = eng::project_dir(); }
  void TearDown() override {
    eng::set_project_dir(real_);
    eng::clear_glb_cache();
  }
  void project_without(const std::string& file, const char* replacement) {
    for (const std::string& f : game::essential_files()) {
      std::string to = dir_.file(f);
      ASSERT_TRUE(eng::make_dirs(eng::parent_dir(to)));
      if (f != file) {
        // real_ dates from SetUp, so the links lead to the real files even after an earlier case
        // moved the project folder.
        std::filesystem::create_symlink(real_ + "/" + f, to);
      } else if (replacement) {
        ASSERT_TRUE(eng::write_file_atomic(to, replacement));
      }
    }
    eng::set_project_dir(dir_.path());
    // A model cached from the previous folder could otherwise hide the spoilt one.
    eng::clear_glb_cache();
  }

  std::string real_;
  test_io::TempDir dir_;
};

TEST_F(Essentials, TheGameAsBuiltHasThemAll) {
  EXPECT_EQ(game::missing_essential(), "");
}

TEST_F(Essentials, AMissingOrBrokenOneIsNamedWithItsFault) {
  struct Case {
    const char* file;
    const char* replacement;  // null: missing
    const char* why;
  };
  const Case cases[] = {
      {"assets/fonts/Rubik.ttf", nullptr, "No such file or directory"},
      {"assets/fonts/Rubik.ttf", "not a font at all", "not a TrueType font"},
      {"assets/levels/kitchen_layout.json", "{}", "\"table\" is missing"},
      {"assets/models/cheese.glb", nullptr, "No such file or directory"},
      {"assets/models/slipper.glb", "glTF but not really", "not a model it can read"},
      {"shaders/vignette.glsl", "", "the file is empty"},
  };
  for (const Case& c : cases) {
    // create_symlink throws if the name already exists, so the last case's tree goes first.
    // remove_all deletes the links, not the files behind them.
    std::filesystem::remove_all(dir_.path() + "/assets");
    std::filesystem::remove_all(dir_.path() + "/shaders");
    project_without(c.file, c.replacement);
    EXPECT_EQ(game::missing_essential(),
              std::string("cannot start without ") + c.file + ": " + c.why);
  }
}

}  // namespace
