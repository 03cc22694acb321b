#pragma once
// The pages, dialog and toasts in a headless tree: a layer with the game's font, a stand-in
// menu and popup frame behind the hooks, an in-memory profile, the fake score service and a
// silent sound service whose players are never advanced, so every effect played stays visible
// in its pool.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_device.h"
#include "engine/audio/sound.h"
#include "engine/core/scene_tree.h"
#include "engine/ui/button.h"
#include "engine/ui/containers.h"
#include "engine/ui/label.h"
#include "engine/ui/scroll_area.h"
#include "engine/ui/text_field.h"
#include "engine/ui/ui_layer.h"
#include "game/game.h"
#include "game/hud_pages.h"
#include "game/hud_style.h"
#include "game/services.h"
#include "game/sfx.h"
#include "tests/game/fake_net.h"

namespace game::test {

inline std::shared_ptr<eng::Font> pages_font() {
  // Static, so the font file is read once and shared by all tests in the program.
  static auto font = eng::Font::load(TARVOLINE_PROJECT_DIR "/assets/fonts/Rubik.ttf");
  return font;
}

struct Played {
  double db, pitch;
};

// Every control under c, depth first, that is not queued for removal.
template <class T>
std::vector<T*> all_of(const eng::Node* c) {
  std::vector<T*> out;
  for (size_t i = 0; i < c->child_count(); ++i) {
    eng::Node* k = c->child(i);
    // Skips the whole subtree. Old popup content stays in the tree until its removal is carried
    // out, and a search must not find its buttons.
    if (!k->is_live()) continue;
    if (auto* t = dynamic_cast<T*>(k)) out.push_back(t);
    auto more = all_of<T>(k);
    out.insert(out.end(), more.begin(), more.end());
  }
  return out;
}

inline std::vector<std::string> texts_of(const eng::Node* c) {
  std::vector<std::string> out;
  for (auto* l : all_of<eng::Label>(c)) out.push_back(l->text);
  return out;
}

class PagesTest : public ::testing::Test {
 protected:
  static constexpr const char* SOUNDS[] = {"found", "confirm", "click", "back", "hover"};

  void SetUp() override {
    // The directory does not exist, so no real sounds can come from it. Sfx is made before
    // services is filled, because services holds the pointer to it.
    sfx = std::make_unique<Sfx>(services, eng::AudioDevice::open_silent(), "/nonexistent");
    // Each name gets a sound object of its own, one second long (22050 samples at 22050 per
    // second); played() tells effects apart by comparing these objects.
    for (const char* s : SOUNDS)
      sfx->streams[s] = eng::Sound::from_pcm16(std::vector<int16_t>(22050, 100), 22050);
    services = {&game, sfx.get(), &net, nullptr};

    ui = tree.root().add<eng::UiLayer>("hud");
    ui->process_mode = eng::ProcessMode::ALWAYS;
    ui->set_viewport({1280, 720, 1});
    root = ui->add<eng::FullWindow>("root");
    root->font = pages_font();
    root->font_size = TEXT_SIZE;
    menu = root->add<eng::FullWindow>("menu");
    pages = std::make_unique<HudPages>(*root, services, hooks());
    popup = root->add<eng::FullWindow>("popup");
    popup->visible = false;
    pages->build_toasts();
    pages->layout(ui->size);
    ui->layout();
  }

  PageHooks hooks() {
    PageHooks h;
    h.popup = [this](const std::string& title) {
      // Queued rather than destroyed on the spot, so that a button inside the popup can lead here
      // from its own click.
      for (size_t i = 0; i < popup->child_count(); ++i) popup->child(i)->queue_free();
      popup->visible = true;
      popup->pointer_filter = eng::PointerFilter::STOP;
      _dim(popup, DIM_POPUP);
      eng::CenterContainer* c = _center(popup);
      eng::Panel* p = _panel(c);
      auto* list = p->add<eng::VBox>(14);
      _label(list, title, 34, HEADING_GOLD, 10);
      ++popups_opened;
      // The caller fills this list with the popup's content, below the title.
      return list;
    };
    h.close_popup = [this] {
      popup->visible = false;
      for (size_t i = 0; i < popup->child_count(); ++i) popup->child(i)->queue_free();
      ++popups_closed;
    };
    h.set_menu_visible = [this](bool v) { menu->visible = v; };
    h.menu_visible = [this] { return menu->visible; };
    h.refresh_texts = [this] { ++refreshes; };
    return h;
  }

  // The same order as in SetUp: the viewport first, then the pages for that size, then the layer's
  // layout.
  void resize(eng::Vec2 s) {
    ui->set_viewport({s.x, s.y, 1});
    pages->layout(s);
    ui->layout();
  }
  void frame(double dt = 1.0 / 60) {
    tree.step(dt);
    ui->layout();
  }
  void run(double seconds) {
    // The small margin absorbs rounding in the summed steps, so half a second is 30 frames and not
    // 31. A time shorter than one frame still runs one.
    for (double t = 0; t < seconds - 1e-9; t += 1.0 / 60) frame();
  }

  std::vector<Played> played(const std::string& name) const {
    std::vector<Played> out;
    for (const auto& p : sfx->pool)
      if (p->playing() && p->sound() == sfx->streams.at(name))
        out.push_back({p->volume_db(), p->pitch_scale()});
    return out;
  }

  // Clicks the middle of a control through the layer; true when the interface took it.
  bool click(eng::Control* c) {
    // Text or visibility may have changed since the last frame, and the position below must be the
    // current one.
    ui->layout();
    eng::Vec2 p = c->global_transform().apply(c->size * 0.5);
    return click_at(p);
  }
  bool click_at(eng::Vec2 p) {
    bool a = ui->input(eng::InputEvent::click(p));
    ui->input(eng::InputEvent::release(p));
    // The answer is that of the press. The release is sent whatever it was, so no press is left
    // hanging for the next click.
    return a;
  }
  // The text must match exactly; the first match in depth-first order wins, and null means there
  // is none.
  eng::Button* button(const eng::Node* under, const std::string& text) {
    for (auto* b : all_of<eng::Button>(under))
      if (b->text == text) return b;
    return nullptr;
  }
  eng::Label* label(const eng::Node* under, const std::string& text) {
    for (auto* l : all_of<eng::Label>(under))
      if (l->text == text) return l;
    return nullptr;
  }
  eng::Control* list() { return pages->leader_list.get(); }

  // Members are destroyed from the last to the first, so pages goes while the services, the game
  // and the tree it was built on still exist.
  eng::SceneTree tree;
  Game game;
  FakeNet net{&game};
  Services services;
  std::unique_ptr<Sfx> sfx;
  // Plain pointers to nodes that belong to the tree; SetUp fills them in.
  eng::UiLayer* ui = nullptr;
  eng::FullWindow* root = nullptr;
  eng::FullWindow* menu = nullptr;
  eng::FullWindow* popup = nullptr;
  std::unique_ptr<HudPages> pages;
  int refreshes = 0, popups_opened = 0, popups_closed = 0;
};

}  // namespace game::test
