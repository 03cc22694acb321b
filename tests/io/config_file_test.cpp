#include "engine/io/config_file.h"

#include <gtest/gtest.h>

#include "engine/io/files.h"
#include "tests/io/temp_dir.h"

namespace {

using eng::ConfigFile;
using eng::Json;

ConfigFile every_kind_of_value() {
  ConfigFile f;
  f.set_value("texts", "plain", "hello");
  f.set_value("texts", "cyrillic", "Привет, мышь! ТАРВОЛИНА");
  f.set_value("texts", "awkward", "quote \" backslash \\ newline \n tab \t = [x] ; # · — №");
  f.set_value("texts", "empty", "");
  f.set_value("numbers", "int", 42);
  f.set_value("numbers", "negative", -9000000000LL);
  f.set_value("numbers", "real", 0.1);
  f.set_value("numbers", "tiny", 1.5e-300);
  f.set_value("flags", "yes", true);
  f.set_value("flags", "no", false);
  f.set_value("flags", "nothing", nullptr);
  f.set_value("lists", "mixed", Json::array({1, "два", 3.5, false, Json::array()}));
  Json nested = Json::object();
  nested["zeta"] = 1;  // keys out of alphabetical order on purpose
  nested["alpha"] = {{"wave", 7}, {"мыши", Json::array({{{"kind", "king"}}})}};
  nested["empty_map"] = Json::object();
  f.set_value("maps", "nested", nested);
  return f;
}

TEST(ConfigFile, TextRoundTripKeepsEveryValueAndTheOrder) {
  ConfigFile f = every_kind_of_value();
  auto back = ConfigFile::from_text(f.to_text());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->sections(), f.sections());
  for (const std::string& s : f.sections()) {
    EXPECT_EQ(back->keys(s), f.keys(s)) << s;
    for (const std::string& k : f.keys(s)) EXPECT_EQ(*back->find(s, k), *f.find(s, k)) << s << k;
  }
  // Map members keep their written order too.
  Json nested = back->get_value("maps", "nested");
  EXPECT_EQ(nested.begin().key(), "zeta");
  // And the text itself reads back to the same text.
  EXPECT_EQ(back->to_text(), f.to_text());
}

TEST(ConfigFile, ReadableLayout) {
  ConfigFile f;
  f.set_value("settings", "lang", "ru");
  f.set_value("stats", "best", 10);
  f.set_value("settings", "sound", true);  // joins its section, which stays first
  EXPECT_EQ(f.to_text(),
            "[settings]\n"
            "lang = \"ru\"\n"
            "sound = true\n"
            "\n"
            "[stats]\n"
            "best = 10\n"
            "; end\n");
}

TEST(ConfigFile, NamesThatCannotStandBareAreQuoted) {
  ConfigFile f;
  for (const char* name : {"with space", "a=b", "[x]", "Сыр", "", "\"q\"", ";comment", "#hash"})
    f.set_value(name, name, name);
  auto back = ConfigFile::from_text(f.to_text());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->sections(), f.sections());
  for (const std::string& s : f.sections()) EXPECT_EQ(back->get_value(s, s), Json(s));
}

TEST(ConfigFile, SetValueReplacesInPlace) {
  ConfigFile f;
  f.set_value("a", "x", 1);
  f.set_value("a", "y", 2);
  f.set_value("a", "x", "again");
  EXPECT_EQ(f.keys("a"), (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(f.get_value("a", "x"), Json("again"));
  EXPECT_EQ(f.get_value("a", "nope", 5), Json(5));
  EXPECT_EQ(f.find("nope", "x"), nullptr);
}

TEST(ConfigFile, LenientAboutLayoutOfHandEditedFiles) {
  auto f = ConfigFile::from_text(
      "; a comment\r\n"
      "# another\n"
      "\n"
      "  [settings]  \n"
      "lang=\"en\"\n"
      "  sound   =   false  \r\n"
      "[stats]\n"
      "[settings]\n"     // a section again: its keys join the first one
      "lang = \"ru\"\n"  // a later key replaces the earlier
      "; end\r\n"
      "\n");
  ASSERT_TRUE(f);
  EXPECT_EQ(f->sections(), (std::vector<std::string>{"settings", "stats"}));
  EXPECT_EQ(f->get_value("settings", "lang"), Json("ru"));
  EXPECT_EQ(f->get_value("settings", "sound"), Json(false));
  EXPECT_TRUE(f->has_section("stats"));
  EXPECT_TRUE(ConfigFile::from_text("; end\n"));
}

TEST(ConfigFile, MalformedLinesAreRefusedWhole) {
  const char* lines[] = {
      "lang = \"en\"\n",                // key before any section
      "[settings\nlang = 1\n",          // header not closed
      "[settings] x\n",                 // text after the header
      "[]\n",                           // empty bare section name
      "[settings]\nlang \"en\"\n",      // no equals sign
      "[settings]\nlang =\n",           // no value
      "[settings]\nlang = en\n",        // not JSON
      "[settings]\nlang = \"en\" x\n",  // trailing garbage
      "[settings]\nlist = [1, 2\n",     // JSON cut inside the line
      "[settings]\n\"unclosed = 1\n",   // quoted name not closed
      "[settings]\nbad key = 1\n",      // a space inside a bare name
      "\xff\xfe[settings]\n",           // binary junk
  };
  for (const char* text : lines) {
    std::string whole = std::string(text) + "; end\n";
    EXPECT_FALSE(ConfigFile::from_text(whole)) << text;
  }
}

// A file cut short anywhere, even at the end of a line, is refused rather than read as a
// shorter file.
TEST(ConfigFile, CutOffFilesAreRefused) {
  ConfigFile f;
  f.set_value("settings", "lang", "ru");
  f.set_value("stats", "best_score", 1234);
  f.set_value("run", "snapshot", {{"wave", 3}});
  std::string text = f.to_text();
  ASSERT_TRUE(ConfigFile::from_text(text));
  for (size_t n = 0; n < text.size(); ++n)
    EXPECT_FALSE(ConfigFile::from_text(text.substr(0, n))) << text.substr(0, n);
}

TEST(ConfigFile, FileRoundTripAndMissingFile) {
  test_io::TempDir dir;
  ConfigFile f = every_kind_of_value();
  std::string path = dir.file("deeper/still/profile.cfg");
  ASSERT_TRUE(f.save(path));
  auto back = ConfigFile::load(path);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->to_text(), f.to_text());

  EXPECT_FALSE(ConfigFile::load(dir.file("missing.cfg")));
  EXPECT_FALSE(ConfigFile::load(dir.path()));  // a folder is no file
}

}  // namespace

namespace {

// The lenient reader keeps every line that parses and says which it dropped and whether the end
// was missing; the strict one refuses any such text whole.
TEST(ConfigFileLenient, KeepsWhatParsesAndReportsTheRest) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> keys;  // "section/key" kept, in order
    std::vector<size_t> bad_lines;
    bool cut_off;
  };
  const Case cases[] = {
      {"whole", "[a]\nx = 1\ny = 2\n; end\n", {"a/x", "a/y"}, {}, false},
      {"a bad value", "[a]\nx = 1@\ny = 2\n; end\n", {"a/y"}, {2}, false},
      {"invalid UTF-8", "[a]\nx = \"\xff\"\ny = 2\n; end\n", {"a/y"}, {2}, false},
      {"a number past any double", "[a]\nx = 1e999\ny = 2\n; end\n", {"a/y"}, {2}, false},
      {"a key before any section", "x = 1\n[a]\ny = 2\n; end\n", {"a/y"}, {1}, false},
      {"a damaged section drops its keys",
       "[a\nx = 1\n[b]\ny = 2\n; end\n",
       {"b/y"},
       {1, 2},
       false},
      {"the closing line without its newline", "[a]\nx = 1\n; end", {"a/x"}, {}, false},
      {"cut after a line", "[a]\nx = 1\ny = 2\n", {"a/x", "a/y"}, {}, true},
      {"cut inside a line", "[a]\nx = 1\ny = 23", {"a/x"}, {3}, true},
      {"empty", "", {}, {}, true},
  };
  for (const Case& c : cases) {
    eng::ConfigDamage damage;
    ConfigFile f = ConfigFile::from_text_lenient(c.text, &damage);
    std::vector<std::string> keys;
    for (const std::string& s : f.sections())
      for (const std::string& k : f.keys(s)) keys.push_back(s + "/" + k);
    EXPECT_EQ(keys, c.keys) << c.what;
    EXPECT_EQ(damage.bad_lines, c.bad_lines) << c.what;
    EXPECT_EQ(damage.cut_off, c.cut_off) << c.what;
    bool whole = !damage.any() && !c.text.empty() && c.text.back() == '\n';
    EXPECT_EQ(ConfigFile::from_text(c.text).has_value(), whole) << c.what;
  }
}

}  // namespace
