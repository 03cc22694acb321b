// The upgrade cards between waves.
#include <algorithm>

#include "engine/ui/ui_layer.h"
#include "game/game.h"
#include "game/hud.h"
#include "game/hud_style.h"
#include "game/text.h"

namespace game {

namespace {

// A card: a button whose words are in a list of labels inside it, so it grows with them. It
// takes no press before `ready_at` on its layer's clock (a press then is swallowed whole, so
// its release picks nothing either).
class Card : public eng::Button {
 public:
  // Stays null until show_cards adds the list, and until then the card measures like a plain
  // button.
  eng::VBox* words = nullptr;
  double ready_at = 0;
  bool pointer_input(const eng::InputEvent& e, eng::Vec2 local) override {
    const eng::UiLayer* l = layer();
    // Only the left press is held back. Other events, hover included, reach Button even while the
    // lock runs.
    if (e.is_left_press() && l && l->time() < ready_at) return true;
    return eng::Button::pointer_input(e, local);
  }
  // Takes the larger of the button's own minimum and the words plus an inset on both sides, for
  // each axis alone. The insets must match the offsets given to `words` in show_cards, or the text
  // gets less room than was measured for it.
  eng::Vec2 content_min_size() const override {
    eng::Vec2 m = eng::Button::content_min_size();
    if (!words) return m;
    eng::Vec2 w = words->combined_min_size() + eng::Vec2{2 * CARD_INSET_X, 2 * CARD_INSET_Y};
    return {std::max(m.x, w.x), std::max(m.y, w.y)};
  }
};

}  // namespace

// Must run before show_cards and hide_cards, which use these widgets without checking them.
void Hud::build_cards_screen() {
  cards_root = _dim(root, DIM_CARDS, "cards_root");
  cards_root->visible = false;
  auto* list = _center(cards_root)->add<eng::VBox>(CARDS_SPACING);
  list->pointer_filter = eng::PointerFilter::IGNORE;
  cards_title = _label(list, "", CARDS_TITLE_SIZE, HEADING_GOLD, CARDS_TITLE_OUTLINE);
  cards_box = list->add<eng::HBox>(CARDS_GAP);
  cards_box->alignment = eng::Align::CENTER;
  cards_box->fit_h = eng::Fit::CENTER;
  cards_box->pointer_filter = eng::PointerFilter::IGNORE;
}

// Rebuilds the whole set on each call. An empty `opts` still opens the screen, with the title and
// no cards.
void Hud::show_cards(const std::vector<UpgradeOption>& opts) {
  discard_children(cards_box);
  cards_.clear();
  cards_title->text = tr("pick");
  // A square window counts as wide and keeps the cards in a row.
  bool column = size.x < size.y;
  cards_box->vertical = column;

  for (const auto& o : opts) {
    eng::Color accent = card_col(upgrade_id(o.id));
    auto* card = cards_box->add<Card>();
    _dress_button(card, services_.sfx, CARD_SIZE, CARD_BG, CARD_BG_H);
    card->style_normal = _style(CARD_FACE, accent, CARD_RADIUS, CARD_BORDER);
    card->style_hover =
        _style(CARD_FACE_H, accent.lightened(CARD_EDGE_LIGHTEN_H), CARD_RADIUS, CARD_BORDER_H);
    card->min_size = column ? CARD_MIN_COLUMN : CARD_MIN_ROW;
    card->ready_at = time() + CARD_PRESS_LOCK;

    card->words = card->add<eng::VBox>(CARD_LIST_SPACING);
    card->words->set_anchors({0, 0, 1, 1}, {CARD_INSET_X, CARD_INSET_Y},
                             {-CARD_INSET_X, -CARD_INSET_Y});
    card->words->alignment = eng::Align::CENTER;
    card->words->pointer_filter = eng::PointerFilter::IGNORE;
    auto* head = _label(card->words, upper_text(tr(std::string("up_") + upgrade_id(o.id))),
                        CARD_HEAD_SIZE, accent.lightened(CARD_HEAD_LIGHTEN), CARD_HEAD_OUTLINE);
    head->style.overflow = eng::TextOverflow::WRAP;
    std::string desc = tr(std::string("up_") + upgrade_id(o.id) + "_d");
    // An option at level 2 gets an extra line with the number 3, the level this pick would bring.
    // At level 0 the line is left out.
    if (o.level > 0) desc += "\n(" + fill(tr("level"), {o.level + 1}) + ")";
    auto* d = _label(card->words, desc, CARD_DESC_SIZE, CARD_DESC_COL, 0);
    d->style.overflow = eng::TextOverflow::WRAP;

    // Copied because `o` refers into the caller's vector, which may be gone when the card is
    // pressed.
    Upgrade id = o.id;
    card->pressed.connect(
        [this, id] {
          sound("unlock", UNLOCK_DB);
          // Hidden before the signal goes out, so a listener that calls show_cards again at once
          // keeps its new cards on screen.
          cards_root->visible = false;
          upgrade_chosen.emit(id);
        },
        this);

    // Pops in about the centre of its minimum size.
    card->pivot = card->min_size * 0.5;
    card->scale = {CARD_POP_SCALE, CARD_POP_SCALE};
    // Without a tree no tween runs, so the card goes straight to full size instead of staying at
    // CARD_POP_SCALE.
    if (is_inside_tree()) {
      auto tw = card->create_tween();
      tw->tween_value<double>(
            [card](double k) {
              card->scale = {k, k};
            },
            CARD_POP_SCALE, 1.0, CARD_POP_TIME)
          .set_trans(eng::Trans::BACK)
          .set_ease(eng::Ease::OUT);
    } else {
      card->scale = {1, 1};
    }
    cards_.push_back(card->handle<eng::Button>());
  }
  cards_root->visible = true;
}

void Hud::hide_cards() {
  cards_root->visible = false;
}

// Lists the living cards in the order of the options. It does not look at visibility: hide_cards
// and a pick leave the cards and their handles in place until the next show_cards.
std::vector<eng::Button*> Hud::card_buttons() const {
  std::vector<eng::Button*> out;
  for (const auto& c : cards_)
    if (c.alive()) out.push_back(c.get());
  return out;
}

}  // namespace game
