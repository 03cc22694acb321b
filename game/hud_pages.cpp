/*
 * Builds the leaderboard and achievements pages inside one holder that covers the window, and
 * turns Game's events into toasts. Both pages start with _page, which drops the former contents,
 * hides the menu and returns the scrolled box to fill. What Net knows later is written through
 * weak handles, and the leaderboard list also numbers its requests so that an outdated reply is
 * ignored. The back button runs go_back, then close_page, then hide_page; calling hide_page alone
 * leaves the menu untouched.
 */
#include "game/hud_pages.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/ui/button.h"
#include "engine/ui/scroll_area.h"
#include "engine/ui/text_block.h"
#include "engine/ui/ui_layer.h"
#include "game/achievements.h"
#include "game/badge.h"
#include "game/game.h"
#include "game/hud_dialog.h"
#include "game/hud_pages_look.h"
#include "game/hud_style.h"
#include "game/hud_toasts.h"
#include "game/leader_board.h"
#include "game/net.h"
#include "game/text.h"

namespace game {

namespace {

// Runs parallel to PERIOD_KEYS, so the two must keep the same order. This one names the tab and
// the board asked of Net; the other is the text key. Index 2 asks for "all" and shows the text of
// "all_time".
constexpr const char* PERIODS[3] = {"day", "week", "all"};
constexpr const char* PERIOD_KEYS[3] = {"today", "week", "all_time"};

// The list a leaderboard reply fills; it knows which request it waits for.
class LeaderList : public eng::VBox {
 public:
  LeaderList() : eng::VBox(LEADER_LIST_SPACING, "leader_list") {}
  // Number of the newest request. If two tabs are pressed quickly, requests 1 and 2 are under way
  // and latest is 2, so reply 1 is dropped whichever arrives first.
  uint64_t latest = 0;
  double row_width = 0;  // the room a row has inside the page
};

// The index loop counts on queue_free leaving the child list unchanged until later. Immediate
// removal would shift the children and skip every other one. The delay also lets the back button
// clear the page it stands in from its own press handler.
void clear_children(eng::Control* c) {
  for (size_t i = 0; i < c->child_count(); ++i) c->child(i)->queue_free();
}

// Shared by both pages: `me` marks the player's own row on the leaderboard and an unlocked
// achievement in the other list. The shadow that _style adds is taken off again.
eng::Panel* _row_panel(eng::Control* parent, bool me) {
  eng::StyleBox s = me ? _style(ROW_ME_BG, C_EDGE, ROW_RADIUS, ROW_BORDER)
                       : _style(ROW_BG, ROW_EDGE, ROW_RADIUS, ROW_BORDER);
  s.margin_top = s.margin_bottom = ROW_MARGIN_Y;
  s.set_shadow(NO_COLOR, 0, {});
  auto* p = parent->add<eng::Panel>(s, "row");
  p->pointer_filter = eng::PointerFilter::IGNORE;
  return p;
}

// An empty rank equals none of the three numbers, so it falls through to the plain colour.
eng::Color rank_color(const std::optional<int64_t>& rank) {
  if (rank == 1) return RANK_GOLD;
  if (rank == 2) return RANK_SILVER;
  if (rank == 3) return RANK_BRONZE;
  return RANK_TEXT.color;
}

// A narrow window keeps a row inside the page by dropping its country, then its wave.
void drop_columns_to_fit(eng::HBox* row, double width, eng::Label* country, eng::Label* wave) {
  // A width of zero or less means the room is unknown or used up, and the row is left whole.
  if (width <= 0) return;
  // Sums the visible children, the gaps between them and the box's side margins. Children of 56,
  // 200, 40, 30 and 130 with a spacing of 12 need 456 + 48 = 504 plus the margins.
  auto needed = [&] {
    double w = 2 * STYLE_MARGIN_X, n = 0;
    row->for_each_child_control([&](eng::Control* c) {
      if (!c->visible) return;
      w += c->combined_min_size().x;
      ++n;
    });
    return w + std::max(0.0, n - 1) * row->spacing;
  };
  // The need is measured again for each label, so the wave goes only if dropping the country was
  // not enough. Hiding a country 40 wide saves 52, its gap included. Either pointer is null when
  // the row has no such label.
  for (eng::Label* l : {country, wave})
    if (l && needed() > width) l->visible = false;
}

void _leader_row(eng::Control* list, const LeaderRow& r, const Game& game, double width) {
  eng::Panel* panel = _row_panel(list, r.me);
  auto* row = panel->add<eng::HBox>(LEADER_ROW_SPACING);
  row->pointer_filter = eng::PointerFilter::IGNORE;
  TextLook rank_look = RANK_TEXT;
  rank_look.color = rank_color(r.rank);
  eng::Label* rank = text_label(row, r.rank ? std::to_string(*r.rank) : "", rank_look);
  rank->min_size.x = RANK_MIN_W;
  eng::Label* name = text_label(row, r.name, ROW_NAME, eng::HAlign::LEFT);
  // The name takes the spare width and is cut when there is too little, which keeps the score at
  // the right edge.
  name->style.overflow = eng::TextOverflow::CLIP;
  name->expand_h = true;
  eng::Label* country = nullptr;
  eng::Label* wave = nullptr;
  if (!r.country.empty()) country = text_label(row, r.country, COUNTRY_TEXT);
  if (r.wave > 0) wave = text_label(row, fill(game.t("wave_short"), {r.wave}), WAVE_TEXT);
  // Made even without a score, as the rank label is without a rank, so that the columns line up
  // from row to row.
  eng::Label* score =
      text_label(row, r.score ? _fmt(*r.score) : "", SCORE_TEXT, eng::HAlign::RIGHT);
  score->min_size.x = SCORE_MIN_W;
  // Has to come last, because it measures the labels already in the row.
  drop_columns_to_fit(row, width, country, wave);
}

// Empties the list and shows the reply in it.
void fill_leaders(LeaderList* list, bool ok, const eng::Json& data, const Game& game) {
  // Removes the "loading" line, or the rows of the former board.
  clear_children(list);
  if (!ok) {
    text_label(list, game.t("offline"), OFFLINE_LINE);
    return;
  }
  LeaderBoard board = read_leader_board(data);
  // No return here: a reply without rows can still carry the player's own row and a total.
  if (board.rows.empty()) text_label(list, game.t("no_scores"), NO_SCORES_LINE);
  for (const LeaderRow& r : board.rows) _leader_row(list, r, game, list->row_width);
  if (board.me) {
    text_label(list, "\xC2\xB7\xC2\xB7\xC2\xB7", SEPARATOR_LINE);  // "···"
    _leader_row(list, *board.me, game, list->row_width);
  }
  if (board.total > 0) text_label(list, fill(game.t("players"), {board.total}), TOTAL_LINE);
}

// The name label of the leaderboard page: cut at the room left beside the change button.
void set_name_text(eng::Label* label, const std::string& text, double max_w) {
  // The label asks for its text's width plus the outline, up to max_w. With an outline of 7 and
  // 300 to spare, a text 180 wide gets 187, and one 400 wide gets 300 and is clipped.
  label->text = text;
  double w = eng::text_width(label->effective_font().get(), text, label->text_size());
  label->min_size.x = std::max(0.0, std::min(w + label->style.outline, max_w));
}

using ShareLabels = std::vector<std::pair<std::string, eng::Handle<eng::Label>>>;

void fill_shares(const ShareLabels& labels, const Net& net, const Game& game) {
  for (const auto& [id, handle] : labels) {
    std::string share = share_text(net.ach_percent(id));
    // An id without a known share keeps the text its label has, and a label whose page has closed
    // is skipped.
    if (share.empty() || !handle.alive()) continue;
    handle->text = fill(game.t("of_players"), {share});
  }
}

}  // namespace

HudPages::HudPages(eng::Control& root, const Services& services, PageHooks hooks)
    : root_(root), services_(services), hooks_(std::move(hooks)) {
  page = root_.add<eng::FullWindow>("page");
  page->pointer_filter = eng::PointerFilter::STOP;
  page->visible = false;
  // Without a Game there are no events to hear, and show_leaders and show_achievements return at
  // once.
  if (services_.game) {
    services_.game->achievement.connect([this](std::string id) { _on_achievement(id); }, page);
    services_.game->save_failed.connect([this](std::string) { _on_save_failed(); }, page);
  }
}

// A second call adds no second list. A size that layout stored before the list existed is applied
// here.
void HudPages::build_toasts() {
  if (!toasts) toasts = make_toast_list(&root_);
  layout(window_);
}

void HudPages::layout(eng::Vec2 window) {
  if (window.x <= 0 || window.y <= 0) return;  // a minimised window
  window_ = window;
  if (toasts) place_toast_list(toasts, window);
}

bool HudPages::page_open() const {
  return page->visible;
}

// Reads its texts from services_.game without a test, so callers check that first. The tab, list
// and name handles are dropped because they point into the contents being removed.
eng::VBox* HudPages::_page(const std::string& title) {
  clear_children(page);
  tabs_.clear();
  leader_list.reset();
  name_label.reset();
  page->visible = true;
  if (hooks_.set_menu_visible) hooks_.set_menu_visible(false);
  _dim(page, DIM_PAGE);

  eng::Vec2 win = root_.layer() ? root_.layer()->size : root_.size;
  // PAGE_SIDE is the margin of both sides together. A window 1000 wide gives a page of 780 at x =
  // 110; one 400 wide gives 376 at x = 12. The outer max keeps a tiny window from giving a
  // negative size.
  double w = std::max(0.0, std::min(win.x - PAGE_SIDE, PAGE_MAX_W));
  double h = std::max(0.0, win.y - 2 * PAGE_TOP);
  eng::Panel* panel = _panel(page);
  panel->position = {(win.x - w) / 2, PAGE_TOP};
  panel->size = {w, h};
  panel->min_size = {w, h};

  auto* box = panel->add<eng::VBox>(PAGE_SPACING);
  auto* header = box->add<eng::HBox>(PAGE_HEADER_SPACING);
  eng::Button* back =
      _button(header, services_.sfx, services_.game->t("back"), BACK_TEXT, SECONDARY, SECONDARY_H);
  back->min_size = BACK_MIN;
  back->fit_v = eng::Fit::CENTER;
  back->pressed.connect([this] { go_back(); }, back);
  eng::Label* t = text_label(header, title, PAGE_TITLE);
  t->expand_h = true;
  t->style.overflow = eng::TextOverflow::WRAP;
  auto* spacer = header->add<eng::Control>("spacer");
  // As wide as the back button, so the title between them stands in the middle of the header.
  spacer->min_size.x = BACK_MIN.x;
  spacer->pointer_filter = eng::PointerFilter::IGNORE;
  // In a narrow window the title needs the spacer's room more than it needs to stand centred.
  double title_w = eng::text_width(root_.effective_font().get(), title, PAGE_TITLE.size);
  // Two button widths with their gaps, 2 * (130 + 12), plus the title and its outline of 12: a
  // title 200 wide needs 496. If the panel's inner width is less, the spacer is hidden.
  double header_w = 2 * (BACK_MIN.x + PAGE_HEADER_SPACING) + title_w + PAGE_TITLE.outline;
  spacer->visible = header_w <= w - 2 * STYLE_MARGIN_X;

  auto* scroll = box->add<eng::ScrollArea>("page_scroll");
  scroll->expand_v = true;
  auto* content = scroll->add<eng::VBox>(PAGE_CONTENT_SPACING, "page_content");
  content->pointer_filter = eng::PointerFilter::IGNORE;
  return content;
}

// The menu's texts are set again because achievements may have come in while the page hid it;
// _on_achievement refreshes them only when the menu is visible.
void HudPages::close_page() {
  hide_page();
  if (hooks_.set_menu_visible) hooks_.set_menu_visible(true);
  if (hooks_.refresh_texts) hooks_.refresh_texts();
}

bool HudPages::go_back() {
  if (!page_open()) return false;
  play_cue(services_.sfx, BACK_CUE);
  close_page();
  return true;
}

void HudPages::hide_page() {
  page->visible = false;
  clear_children(page);
  tabs_.clear();
  leader_list.reset();
  name_label.reset();
}

void HudPages::show_leaders() {
  if (!services_.game) return;
  const Game& game = *services_.game;
  eng::VBox* content = _page(game.t("leaders"));

  // The player's name and the change button.
  auto* name_row = content->add<eng::HBox>(NAME_ROW_SPACING);
  name_row->alignment = eng::Align::CENTER;
  name_row->pointer_filter = eng::PointerFilter::IGNORE;
  eng::Label* name = text_label(name_row, "", PAGE_NAME);
  name->style.overflow = eng::TextOverflow::CLIP;
  eng::Button* change =
      _button(name_row, services_.sfx, game.t("change"), CHANGE_TEXT, SECONDARY, SECONDARY_H);
  change->min_size = CHANGE_MIN;
  change->fit_v = eng::Fit::CENTER;
  change->pressed.connect(
      [this] {
        play_cue(services_.sfx, CHANGE_CUE);
        // A successful rename builds the whole page again, which also puts the selected board back
        // to "all".
        _rename_dialog([this] { show_leaders(); });
      },
      change);
  // The room the name may take: the page's content width less the button.
  double content_w = content_width();
  // With a content width of 600, the name may take 600 - 150 - 12 = 438.
  double name_w = std::max(0.0, content_w - CHANGE_MIN.x - NAME_ROW_SPACING);
  set_name_text(name, shown_name(game.pname), name_w);
  name_label = name;

  if (game.pname.empty() && services_.net) {
    eng::Handle<eng::Label> h = name;
    Game* g = services_.game;
    // Connected before hello() is called, so that an answer given at once is not missed. The name
    // is read from Game when the answer comes, not copied now.
    services_.net->hello_done.connect_once(
        [h, g, name_w](bool) {
          if (h.alive()) set_name_text(h.get(), shown_name(g->pname), name_w);
        },
        name);
    services_.net->hello();
  }

  // The period tabs.
  // A wrapping row, so that the tabs take two lines in a narrow window instead of widening it.
  auto* tabs = content->add<eng::WrapRow>("tabs");
  tabs->spacing = tabs->line_spacing = TAB_SPACING;
  tabs->pointer_filter = eng::PointerFilter::IGNORE;
  for (size_t i = 0; i < 3; ++i) {
    eng::Button* tab =
        _button(tabs, services_.sfx, game.t(PERIOD_KEYS[i]), TAB_TEXT, SECONDARY, SECONDARY_H);
    tab->set_name(PERIODS[i]);
    tab->min_size = TAB_MIN;
    std::string p = PERIODS[i];
    tab->pressed.connect(
        [this, p] {
          play_cue(services_.sfx, TAB_CUE);
          // Set before load_leaders, which reads it both to mark the tab and to choose the board.
          period = p;
          load_leaders();
        },
        tab);
    tabs_.push_back(tab);
  }

  auto* list = content->add<LeaderList>();
  list->pointer_filter = eng::PointerFilter::IGNORE;
  list->row_width = content_w;
  // load_leaders finds the list through this handle, so it must be set before the call below.
  leader_list = list;
  period = "all";
  load_leaders();
}

void HudPages::load_leaders() {
  auto* list = dynamic_cast<LeaderList*>(leader_list.get());
  if (!list || !leader_list.alive() || !services_.game) return;
  const Game& game = *services_.game;
  // The selected tab is the one whose name equals `period`. Only the normal style changes; hover
  // and pressed looks stay as _button made them.
  for (auto& h : tabs_)
    if (auto* tab = dynamic_cast<eng::Button*>(h.get()))
      tab->style_normal =
          _style(tab->name() == period ? C_BTN : SECONDARY, BTN_EDGE, BTN_RADIUS, BTN_BORDER);

  clear_children(list);
  text_label(list, game.t("loading"), LOADING_LINE);
  if (!services_.net) return;
  uint64_t request = ++list->latest;
  eng::Handle<LeaderList> h = list;
  Game* g = services_.game;
  // The board asked for is fixed at the call, while the list is reached through a weak handle and
  // drawn only if this request is still the newest.
  services_.net->top(period, [h, g, request](bool ok, const eng::Json& data) {
    // The page may have closed, or a newer request (another tab) may be under way.
    if (!h.alive() || h->latest != request) return;
    fill_leaders(h.get(), ok, data, *g);
  });
}

double HudPages::content_width() const {
  // Follows the same width rule as _page, less the panel's margins and the scroll gutter. In a
  // very narrow window it can be negative: show_leaders clamps the name's room, and
  // drop_columns_to_fit ignores such widths.
  eng::Vec2 win = root_.layer() ? root_.layer()->size : root_.size;
  return std::min(win.x - PAGE_SIDE, PAGE_MAX_W) - 2 * STYLE_MARGIN_X - PAGE_SCROLL_GUTTER;
}

// Wide enough for "100% of players" on one line, so that every row's share reads alike; never
// more than a part of the row, so that a narrow window keeps room for the names.
double HudPages::share_width(const std::string& widest) const {
  double w = eng::text_width(root_.effective_font().get(), widest, ACH_SHARE.size);
  double row = content_width() - 2 * STYLE_MARGIN_X;
  // A text 130.2 wide with an outline of 3 rounds up to 134, well under the cap of 210 for a row
  // of 700. A text 90 wide gives 93 and is raised to the minimum of 120.
  return std::max(SHARE_MIN_W, std::min(std::ceil(w + ACH_SHARE.outline), SHARE_MAX_PART * row));
}

void HudPages::show_achievements() {
  if (!services_.game) return;
  const Game& game = *services_.game;
  eng::VBox* content = _page(game.t("achievements"));

  int64_t held = 0;
  for (const char* id : ACHIEVEMENTS) held += game.has_ach(id) ? 1 : 0;
  text_label(content, fill(game.t("ach_count"), {held, int64_t(ACHIEVEMENTS.size())}), ACH_COUNT);

  double share_w = share_width(fill(game.t("of_players"), {std::string("100")}));
  ShareLabels shares;
  for (const char* cid : ACHIEVEMENTS) {
    std::string id = cid;
    bool got = game.has_ach(id);
    eng::Panel* panel = _row_panel(content, got);
    auto* row = panel->add<eng::HBox>(ACH_ROW_SPACING);
    row->pointer_filter = eng::PointerFilter::IGNORE;
    auto* badge = row->add<Badge>(got);
    badge->min_size = {ACH_BADGE, ACH_BADGE};
    badge->fit_v = eng::Fit::CENTER;
    auto* text = row->add<eng::VBox>(ACH_TEXT_SPACING);
    text->pointer_filter = eng::PointerFilter::IGNORE;
    text->expand_h = true;
    text->fit_v = eng::Fit::CENTER;
    // A copy, so that dimming a locked name leaves the shared look alone.
    TextLook name_look = ACH_NAME;
    if (!got) name_look.color = ACH_LOCKED_COL;
    eng::Label* name = text_label(text, game.t("ach_" + id), name_look, eng::HAlign::LEFT);
    name->style.overflow = eng::TextOverflow::WRAP;
    eng::Label* desc = text_label(text, game.t("achd_" + id), ACH_DESC, eng::HAlign::LEFT);
    desc->style.overflow = eng::TextOverflow::WRAP;
    // Starts empty but already holds its width, so a share that arrives later does not move the
    // texts beside it.
    eng::Label* share = text_label(row, "", ACH_SHARE, eng::HAlign::RIGHT);
    share->set_name("share_" + id);
    share->min_size.x = share_w;
    share->style.overflow = eng::TextOverflow::WRAP;
    share->fit_v = eng::Fit::CENTER;
    shares.emplace_back(id, share);
  }

  if (!services_.net) return;
  // Shows at once the shares Net already holds; the completion below fills them again after the
  // sync. That completion ignores the success flag, as fill_shares skips unknown shares anyway.
  fill_shares(shares, *services_.net, game);
  Net* net = services_.net;
  Game* g = services_.game;
  net->sync_ach([shares, net, g](bool, const eng::Json&) { fill_shares(shares, *net, *g); });
}

void HudPages::_rename_dialog(std::function<void()> after) {
  open_name_dialog(services_, hooks_, std::move(after), name_label);
}

void HudPages::_on_save_failed() {
  if (toasts) add_notice_toast(toasts, services_.game->save_problem_text());
  // Both hooks may be unset and are tested before use. A hidden menu needs no refresh here, since
  // close_page does one when it returns.
  if (hooks_.menu_visible && hooks_.menu_visible() && hooks_.refresh_texts) hooks_.refresh_texts();
}

void HudPages::_on_achievement(const std::string& id) {
  if (!services_.game) return;
  play_cue(services_.sfx, TOAST_CUE);
  if (toasts) add_toast(toasts, *services_.game, id);
  if (hooks_.menu_visible && hooks_.menu_visible() && hooks_.refresh_texts) hooks_.refresh_texts();
  if (services_.net) services_.net->sync_ach();
}

}  // namespace game
