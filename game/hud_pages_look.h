#pragma once
// The look of the pages, the name dialog and the toasts: every text's size, colour and outline,
// the boxes' colours, and the sizes and spacings, on top of the interface's common look.
#include <string>
#include <utility>

#include "engine/math/color.h"
#include "engine/math/vec.h"
#include "engine/ui/label.h"
#include "engine/ui/text_block.h"
#include "game/hud_style.h"

namespace game {

// One kind of text: size in pixels, colour and outline width.
struct TextLook {
  double size;
  eng::Color color;
  double outline;
};

inline constexpr eng::Color PLAIN_WHITE{1, 1, 1, 1};

// The page frame.
inline constexpr double PAGE_MAX_W = 780, PAGE_SIDE = 24, PAGE_TOP = 14;
inline constexpr double PAGE_SCROLL_GUTTER = 14;  // the scroll area's room for its bar
inline constexpr double PAGE_SPACING = 10, PAGE_HEADER_SPACING = 12, PAGE_CONTENT_SPACING = 8;
inline constexpr double BACK_TEXT = 22;
inline constexpr eng::Vec2 BACK_MIN{130, 52};
inline constexpr TextLook PAGE_TITLE{40, HEADING_GOLD, 12};

// Row boxes: the player's own row or an unlocked achievement, and the others.
inline constexpr eng::Color ROW_ME_BG{0.45, 0.25, 0.06, 0.92};
inline constexpr eng::Color ROW_BG{0.15, 0.08, 0.03, 0.75};
inline constexpr eng::Color ROW_EDGE{1, 1, 1, 0.1};
inline constexpr int ROW_RADIUS = 16, ROW_BORDER = 2;
inline constexpr double ROW_MARGIN_Y = 6;

// The leaderboard.
inline constexpr TextLook PAGE_NAME{28, PLAIN_WHITE, 7};
inline constexpr double NAME_ROW_SPACING = 12, TAB_SPACING = 10, LEADER_LIST_SPACING = 6;
inline constexpr double CHANGE_TEXT = 20, TAB_TEXT = 22;
inline constexpr eng::Vec2 CHANGE_MIN{150, 46}, TAB_MIN{170, 50};
inline constexpr TextLook LOADING_LINE{24, {1, 1, 1, 0.7}, 5};
inline constexpr TextLook OFFLINE_LINE{24, {1, 0.6, 0.5}, 5};
inline constexpr TextLook NO_SCORES_LINE{24, {1, 1, 1, 0.8}, 5};
inline constexpr TextLook SEPARATOR_LINE{24, {1, 1, 1, 0.5}, 4};
inline constexpr TextLook TOTAL_LINE{18, {1, 1, 1, 0.5}, 3};

// A leaderboard row.
inline constexpr double LEADER_ROW_SPACING = 12;
inline constexpr TextLook RANK_TEXT{28, {1, 1, 1, 0.85}, 6};  // the colour of ranks below 3
inline constexpr eng::Color RANK_GOLD{1, 0.82, 0.2}, RANK_SILVER{0.85, 0.88, 0.95},
    RANK_BRONZE{0.9, 0.55, 0.28};
inline constexpr double RANK_MIN_W = 56;
inline constexpr TextLook ROW_NAME{26, PLAIN_WHITE, 6};
inline constexpr TextLook COUNTRY_TEXT{18, {1, 1, 1, 0.55}, 3};
inline constexpr TextLook WAVE_TEXT{18, {1, 0.85, 0.6, 0.9}, 4};
inline constexpr TextLook SCORE_TEXT{28, {1, 0.9, 0.5}, 6};
inline constexpr double SCORE_MIN_W = 130;

// The achievements list.
inline constexpr TextLook ACH_COUNT{26, {1, 0.85, 0.45}, 6};
inline constexpr double ACH_ROW_SPACING = 14, ACH_TEXT_SPACING = -2;
inline constexpr double ACH_BADGE = 56;
inline constexpr TextLook ACH_NAME{26, PLAIN_WHITE, 6};
inline constexpr eng::Color ACH_LOCKED_COL{1, 1, 1, 0.65};
inline constexpr TextLook ACH_DESC{19, {1, 0.92, 0.8, 0.85}, 4};
inline constexpr TextLook ACH_SHARE{17, {1, 0.8, 0.45, 0.85}, 3};
inline constexpr double SHARE_MIN_W = 120;
inline constexpr double SHARE_MAX_PART = 0.3;  // of a row's inner width

// The name dialog.
inline constexpr eng::Color FIELD_BG{0.1, 0.05, 0.02, 0.9};
inline constexpr eng::Color FIELD_FOCUS_EDGE = PLAIN_WHITE;
inline constexpr int FIELD_RADIUS = 16, FIELD_BORDER = 2;
inline constexpr eng::Vec2 FIELD_MIN{420, 64};
inline constexpr double FIELD_TEXT = 30;
inline constexpr TextLook ERROR_LINE{20, {1, 0.55, 0.45}, 5};
inline constexpr double NAME_SAVE_TEXT = 26;
inline constexpr eng::Vec2 NAME_SAVE_MIN{200, 60};

// The toasts.
inline constexpr eng::Color TOAST_BG{0.2, 0.1, 0.04, 0.94};
inline constexpr int TOAST_RADIUS = 22, TOAST_BORDER = 3;
inline constexpr double TOAST_ROW_SPACING = 12, TOAST_TEXT_SPACING = -4;
inline constexpr double TOAST_BADGE = 54;
inline constexpr TextLook TOAST_HEAD{18, {1, 0.8, 0.4}, 5};
inline constexpr TextLook TOAST_NAME{28, PLAIN_WHITE, 7};
inline constexpr TextLook TOAST_NOTICE{22, {1, 0.78, 0.6}, 6};

// The sounds of the pages' buttons and toasts.
inline constexpr SoundCue BACK_CUE{"back", BACK_DB}, CHANGE_CUE{"click", CLICK_DB},
    TAB_CUE{"click", -8}, RENAMED_CUE{"confirm", CONFIRM_DB}, TOAST_CUE{"found", -3, 1.2};

// A label of one text kind (centred unless told otherwise) that lets the pointer through.
inline eng::Label* text_label(eng::Control* parent, std::string text, const TextLook& look,
                              eng::HAlign align = eng::HAlign::CENTER) {
  eng::Label* l = _label(parent, std::move(text), look.size, look.color, look.outline);
  l->style.align = align;
  return l;
}

}  // namespace game
