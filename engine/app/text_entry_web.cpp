// The browser's text entry: the page's script (window.tarvolineTextEntry, web/text_entry.js)
// keeps a visually hidden <input> over the focused control and focuses it, so a phone shows its
// keyboard and input methods compose there. Each change of the input comes back here as the
// input's whole text and caret, and the control takes the difference (its own length limit and
// filtering hold); the control's text is then handed back so the input never drifts from it.
// Enter and Escape typed into the input arrive as those keys. The page keeps every key event
// aimed at the input from GLFW's listeners, so no character is typed twice. A page without the
// script keeps typing through GLFW alone.
#include <emscripten.h>

#include <algorithm>
#include <string>

#include "engine/app/app.h"
#include "engine/app/text_entry.h"
#include "engine/io/json.h"

namespace eng {
namespace {

// More than any text control takes: a larger paste is read cut to this.
constexpr int LONGEST_ENTRY_BYTES = 1 << 20;

// clang-format off
EM_JS(void, page_show_text_entry, (double x, double y, double w, double h, const char* text,
                                   int caret), {
  // The field's place is in points; the page places the input in CSS pixels.
  var fit = Module['canvas'].tarvolineFit || 1;
  if (window.tarvolineTextEntry)
    window.tarvolineTextEntry.show(x / fit, y / fit, w / fit, h / fit, UTF8ToString(text), caret);
});
EM_JS(void, page_hide_text_entry, (), {
  if (window.tarvolineTextEntry) window.tarvolineTextEntry.hide();
});
// The input's text in UTF-8 bytes, with its terminating zero.
EM_JS(int, page_text_entry_bytes, (), {
  return window.tarvolineTextEntry ? lengthBytesUTF8(window.tarvolineTextEntry.value()) + 1 : 1;
});
// Copies the input's text (cut to size bytes, whole characters) and returns its caret in
// characters.
EM_JS(int, page_text_entry_read, (char* out, int size), {
  var entry = window.tarvolineTextEntry;
  stringToUTF8(entry ? entry.value() : "", out, size);
  return entry ? entry.caret() : 0;
});
// clang-format on

std::string state_text;

}  // namespace

void show_text_entry(const TextEntry& e) {
  page_show_text_entry(e.position.x, e.position.y, e.size.x, e.size.y, e.text.c_str(),
                       int(std::min<size_t>(e.caret, 1 << 30)));
}

void hide_text_entry() {
  page_hide_text_entry();
}

// The page's input changed (typing, composing, deleting, moving its caret).
extern "C" EMSCRIPTEN_KEEPALIVE void eng_web_text_entry_changed() {
  App* app = App::current();
  if (!app) return;
  std::string text(size_t(std::clamp(page_text_entry_bytes(), 1, LONGEST_ENTRY_BYTES)), '\0');
  int caret = page_text_entry_read(text.data(), int(text.size()));
  text.resize(text.find('\0'));
  app->enter_text(text, size_t(std::max(caret, 0)));
}

// A key that is no text, typed into the page's input: 1 Enter, 2 Escape.
extern "C" EMSCRIPTEN_KEEPALIVE void eng_web_text_entry_key(int which) {
  App* app = App::current();
  if (!app || (which != 1 && which != 2)) return;
  InputEvent e = InputEvent::key_down(which == 1 ? Key::ENTER : Key::ESCAPE);
  app->inject(e);
  e.pressed = false;
  app->inject(e);
}

// What the focused control holds, for the page's state view (tests). Valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* eng_web_text_entry_state() {
  App* app = App::current();
  if (!app) return "null";
  const TextEntry& e = app->text_entry();
  Json j = {{"wanted", e.wanted},
            {"text", e.text},
            {"caret", e.caret},
            {"rect", {e.position.x, e.position.y, e.size.x, e.size.y}}};
  state_text = dump_json(j);
  return state_text.c_str();
}

}  // namespace eng
