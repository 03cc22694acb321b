// The desktop types through GLFW's key and character callbacks: there is nothing to show.
#include "engine/app/text_entry.h"

namespace eng {

void show_text_entry(const TextEntry&) {}
void hide_text_entry() {}

}  // namespace eng
