/*
 * Drives a TextField through its layer's input events and through enter_text(), then compares its
 * text and caret with tables of expected results. Keyboard rows are lists of Stroke values, which
 * the loop turns into text or key events; these reach the field only once it has grabbed the
 * focus. Carets and length limits count characters, not UTF-8 bytes, and a max_length of 0 means
 * no limit. Each table row gets a new layer and field, so nothing carries over to the next.
 */
#include <gtest/gtest.h>

#include "ui_fixture.h"

namespace eng::test {
namespace {

// One step of typing: a character, or a key.
struct Stroke {
  // Any value but 0 makes the stroke a text event, and key is then ignored.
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
  // utf8::next moves i past a whole character, hence no increment here: the 19 bytes of "Жёлтый
  // сыр" give 10 strokes.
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
    // The limit goes in first because set_text() cuts to it. The call also leaves the caret at the
    // end, where the strokes start.
    f->set_text(k.start);
    f->grab_focus();
    for (const Stroke& s : k.strokes)
      ui.input(s.ch ? InputEvent::text(s.ch) : InputEvent::key_down(s.key));
    std::string expect = k.text;
    // The row stores 36 zero bytes as a marker only. An empty string would take this branch too,
    // so rows in this table need a non-empty expected text.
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
  // A repeat from holding the key down must not submit again: two Enter events on the focused
  // field give one entry.
  ui.input(InputEvent::key_down(Key::ENTER, /*echo=*/true));
  EXPECT_EQ(submitted, std::vector<std::string>{"abc"});
}

// A platform's text entry hands in its whole copy of the text after each change; the field
// takes only what differs, as typing would.
TEST(TextField, EnterTextTakesTheDifferenceAsTyped) {
  struct Case {
    const char* what;
    std::string start;
    size_t max_length;
    std::string wanted;
    // Counted in the wanted text, so the final caret differs when characters before it are refused
    // or dropped: with "12345" full, the X of "123X45" is refused and caret 4 becomes 3.
    size_t wanted_caret;
    std::string text;
    size_t caret;
    // How often text_changed fires: once for a whole edit, however many characters differ, and not
    // at all if the text stays the same.
    int changes;
  } cases[] = {
      {"typed at the end", "Мыш", 0, "Мышь", 4, "Мышь", 4, 1},
      {"typed in the middle", "Мшь", 0, "Мышь", 2, "Мышь", 2, 1},
      {"deleted in the middle", "Сыр", 0, "Ср", 1, "Ср", 1, 1},
      {"everything deleted", "Мышь", 0, "", 0, "", 0, 1},
      {"a word replaced (autocorrect)", "the mosue", 0, "the mouse", 9, "the mouse", 9, 1},
      {"a repeated letter", "aa", 0, "aaa", 3, "aaa", 3, 1},
      {"beyond the basic plane", "", 0, "\xF0\x9F\xA7\x80", 1, "\xF0\x9F\xA7\x80", 1, 1},
      {"only the caret moves", "abc", 0, "abc", 1, "abc", 1, 0},
      {"a caret past the end stops there", "abc", 0, "abcd", 9, "abcd", 4, 1},
      {"full: an insertion in the middle is refused", "12345", 5, "123X45", 4, "12345", 3, 0},
      {"full: a replacement keeps the length", "12345", 5, "12X45", 3, "12X45", 3, 1},
      {"a paste cut at the limit", "12", 5, "12abcdef", 8, "12abc", 5, 1},
      {"control characters dropped", "", 0, "a\tb\x7F\n", 4, "ab", 2, 1},
  };
  for (const Case& k : cases) {
    UiLayer ui;
    auto* f = ui.add<TextField>();
    f->max_length = k.max_length;
    f->set_text(k.start);
    int changes = 0;
    // Connected after set_text(), so only signals from enter_text() are counted. The field has no
    // focus here, and enter_text() does not need it.
    f->text_changed.connect([&](const std::string&) { ++changes; });
    f->enter_text(k.wanted, k.wanted_caret);
    EXPECT_EQ(f->text(), k.text) << k.what;
    EXPECT_EQ(f->caret(), k.caret) << k.what;
    EXPECT_EQ(changes, k.changes) << k.what;
  }
}

}  // namespace
}  // namespace eng::test
