#include <gtest/gtest.h>

#include "ui_fixture.h"

namespace eng::test {
namespace {

// One step of typing: a character, or a key.
struct Stroke {
  uint32_t ch = 0;
  Key key = Key::UNKNOWN;
};
Stroke ch(uint32_t c) {
  return {c, Key::UNKNOWN};
}
Stroke key(Key k) {
  return {0, k};
}

std::vector<Stroke> type(std::string_view s) {
  std::vector<Stroke> out;
  for (size_t i = 0; i < s.size();) out.push_back(ch(utf8::next(s, i)));
  return out;
}

std::vector<Stroke> operator+(std::vector<Stroke> a, const std::vector<Stroke>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(TextField, EditingTable) {
  struct Case {
    const char* what;
    std::string start;
    size_t max_length;
    std::vector<Stroke> strokes;
    std::string text;
    size_t caret;
  } cases[] = {
      {"typing", "", 0, type("Mouse"), "Mouse", 5},
      {"Cyrillic", "", 0, type("Жёлтый сыр"), "Жёлтый сыр", 10},
      {"backspace at the end", "abc", 0, {key(Key::BACKSPACE)}, "ab", 2},
      {"backspace at the start does nothing",
       "abc",
       0,
       {key(Key::HOME), key(Key::BACKSPACE)},
       "abc",
       0},
      {"delete before the caret's character",
       "abc",
       0,
       {key(Key::HOME), key(Key::DELETE)},
       "bc",
       0},
      {"delete at the end does nothing", "abc", 0, {key(Key::DELETE)}, "abc", 3},
      {"left, insert", "ac", 0, {key(Key::LEFT), ch('b')}, "abc", 2},
      {"left stops at 0", "a", 0, {key(Key::LEFT), key(Key::LEFT), ch('x')}, "xa", 1},
      {"right stops at the end",
       "a",
       0,
       {key(Key::HOME), key(Key::RIGHT), key(Key::RIGHT), ch('x')},
       "ax",
       2},
      {"end after home", "abc", 0, {key(Key::HOME), key(Key::END), ch('d')}, "abcd", 4},
      {"edit inside Cyrillic",
       "Сыр",
       0,
       {key(Key::LEFT), key(Key::BACKSPACE), ch(0x44E)},
       "Сюр",
       2},
      {"limit in characters", "", 18, type("ЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖ"), std::string(18 * 2, '\0'), 18},
      {"limit: after a deletion one more fits", "12345", 5,
       type("6") + std::vector<Stroke>{key(Key::BACKSPACE)} + type("78"), "12347", 5},
      {"control characters are not text", "", 0, {ch('\t'), ch(0x7F), ch('a')}, "a", 1},
  };
  for (const Case& k : cases) {
    UiLayer ui;
    ui.set_viewport({800, 600, 1});
    auto* f = ui.add<TextField>();
    f->max_length = k.max_length;
    f->set_text(k.start);
    f->grab_focus();
    for (const Stroke& s : k.strokes)
      ui.input(s.ch ? InputEvent::text(s.ch) : InputEvent::key_down(s.key));
    std::string expect = k.text;
    if (k.text[0] == '\0') {  // the limit case: eighteen Ж
      expect.clear();
      for (int i = 0; i < 18; ++i) expect += "Ж";
    }
    EXPECT_EQ(f->text(), expect) << k.what;
    EXPECT_EQ(f->caret(), k.caret) << k.what;
  }
}

TEST(TextField, SetTextObeysTheLimitAndEnterSubmits) {
  UiLayer ui;
  auto* f = ui.add<TextField>();
  f->max_length = 3;
  f->set_text("abcdef");
  EXPECT_EQ(f->text(), "abc");
  std::vector<std::string> submitted;
  f->submitted.connect([&](const std::string& s) { submitted.push_back(s); });
  ui.input(InputEvent::key_down(Key::ENTER));
  EXPECT_TRUE(submitted.empty()) << "not focused";
  f->grab_focus();
  ui.input(InputEvent::key_down(Key::ENTER));
  ui.input(InputEvent::key_down(Key::ENTER, /*echo=*/true));
  EXPECT_EQ(submitted, std::vector<std::string>{"abc"});
}

}  // namespace
}  // namespace eng::test
