#pragma once
// The interface's look: the palette, the recurring tones and sizes, and the small builders every
// label, button, panel and dim layer of the interface is made from. The builders add the new
// control to a parent and return it.
#include <memory>
#include <string>
#include <string_view>

#include "engine/math/color.h"
#include "engine/math/vec.h"
#include "engine/ui/button.h"
#include "engine/ui/containers.h"
#include "engine/ui/control.h"
#include "engine/ui/label.h"
#include "engine/ui/style_box.h"

namespace game {

class Sfx;

// Palette.
inline constexpr eng::Color C_DARK{0.23, 0.13, 0.07, 0.86};  // every panel's background
inline constexpr eng::Color C_EDGE{1.0, 0.82, 0.35};         // panel, toast and highlight borders
inline constexpr eng::Color C_TEXT{1.0, 0.97, 0.9};          // default text
inline constexpr eng::Color C_BTN{0.96, 0.62, 0.12};         // primary buttons, selected tab
inline constexpr eng::Color C_BTN_H{1.0, 0.72, 0.22};        // primary buttons under the pointer

// Recurring tones.
inline constexpr eng::Color OUTLINE_COL{0.25, 0.12, 0.04};  // every text outline
inline constexpr eng::Color BTN_TEXT_COL{0.3, 0.13, 0.02};  // button text in every state
inline constexpr eng::Color SECONDARY{1, 0.9, 0.7};         // secondary buttons
inline constexpr eng::Color SECONDARY_H{1, 0.95, 0.85};     // ... under the pointer
inline constexpr eng::Color HEADING_GOLD{1, 0.88, 0.3};     // banner, titles of screens
inline constexpr eng::Color DIM_COL{0.1, 0.05, 0.02};       // full-screen dim layers
inline constexpr eng::Color NO_COLOR{0, 0, 0, 0};

// Dim layer strengths.
inline constexpr double DIM_CARDS = 0.45;
inline constexpr double DIM_OVER = 0.5;
inline constexpr double DIM_PAUSE = 0.5;
inline constexpr double DIM_POPUP = 0.55;
inline constexpr double DIM_PAGE = 0.6;

// Text.
inline constexpr const char* FONT_PATH = "assets/fonts/Rubik.ttf";
inline constexpr double TEXT_SIZE = 26;  // the layer's default text size

// Box styles.
inline constexpr double STYLE_MARGIN_X = 18, STYLE_MARGIN_Y = 10;
inline constexpr eng::Color SHADOW_COL{0, 0, 0, 0.25};
inline constexpr double SHADOW_SIZE = 6, SHADOW_OFFSET_Y = 3;
inline constexpr eng::Color BTN_EDGE{1, 0.95, 0.75};  // button border, normal and pressed
inline constexpr eng::Color BTN_EDGE_H{1, 1, 0.85};   // ... under the pointer
inline constexpr int BTN_RADIUS = 22, BTN_BORDER = 3;
inline constexpr double BTN_PRESS_DARKEN = 0.15;
inline constexpr int PANEL_RADIUS = 26, PANEL_BORDER = 3;

// Sounds of every button.
inline constexpr const char* HOVER_SOUND = "hover";
inline constexpr double HOVER_DB = -16;

// Top bar and cheese bar.
inline constexpr double TOP_H = 70;
inline constexpr eng::Vec2 READOUT_POS{12, 10};
inline constexpr double READOUT_SPACING = -4;
inline constexpr double WAVE_SIZE = 26;
inline constexpr double LEFT_SIZE = 18, LEFT_OUTLINE = 6;
inline constexpr eng::Color LEFT_COL{1, 0.85, 0.6};
inline constexpr double SCORE_SIZE = 34;
inline constexpr eng::Vec2 SCORE_BOX{260, 50};
inline constexpr double SCORE_RIGHT = 342, SCORE_Y = 14;
inline constexpr double SCORE_POP = 1.18, SCORE_POP_UP = 0.05, SCORE_POP_DOWN = 0.15;
inline constexpr double PAUSE_SIZE = 26;
inline constexpr eng::Vec2 PAUSE_MIN{60, 56};
inline constexpr double PAUSE_RIGHT = 72, PAUSE_Y = 12;
inline constexpr double BAR_H = 50, BAR_W_START = 360;
inline constexpr double BAR_MIN_W = 240, BAR_MAX_W = 420;
inline constexpr double BAR_SHARE_PORTRAIT = 0.42, BAR_SHARE_LANDSCAPE = 0.3;
inline constexpr double BAR_Y_PORTRAIT = 84, BAR_Y_LANDSCAPE = 12;
inline constexpr double BAR_SLIDE = 0.8;   // fraction per second
inline constexpr double FLASH_FADE = 4.0;  // flash strength per second
inline constexpr double HP_FALL_EPS = 0.0001;
inline constexpr eng::Color BAR_FRAME_BG{0.2, 0.1, 0.05, 0.85};
inline constexpr eng::Color BAR_FRAME_EDGE{1, 0.9, 0.6};
inline constexpr int BAR_FRAME_RADIUS = 14, BAR_FRAME_BORDER = 3;
inline constexpr double BAR_FRAME_INSET_Y = 8, BAR_INNER_INSET = 6, BAR_FILL_RADIUS = 8;
inline constexpr eng::Color BAR_FULL{1.0, 0.82, 0.25};
inline constexpr eng::Color BAR_LOW{1, 0.4, 0.25};
inline constexpr double BAR_LOW_FROM = 0.35;  // reddening starts below this fraction
inline constexpr double BAR_FLASH_MIX = 0.6;
inline constexpr double BAR_HOLE_DARKEN = 0.18, BAR_HOLE_GAP = 6;
inline constexpr double BAR_HOLE_AT[7] = {0.08, 0.22, 0.37, 0.5, 0.64, 0.78, 0.9};
inline constexpr double BAR_TEXT_SIZE = 22, BAR_TEXT_OUTLINE = 6, BAR_TEXT_BASELINE = 0.72;
inline constexpr double BAR_ICON_SHARE = 0.9;  // icon square side, of the bar's height
inline constexpr eng::Color ICON_FILL{1.0, 0.8, 0.25};
inline constexpr eng::Color ICON_LINE{0.45, 0.25, 0.05};
inline constexpr eng::Color ICON_HOLE{0.85, 0.6, 0.1};
inline constexpr double ICON_LINE_W = 3;

// Banner.
inline constexpr double BANNER_SIZE = 76, BANNER_OUTLINE = 16;
inline constexpr double SUB_BANNER_SIZE = 30, SUB_BANNER_OUTLINE = 10;
inline constexpr double BANNER_START_SCALE = 0.6, BANNER_FADE_IN = 0.15, BANNER_GROW = 0.3;
inline constexpr double BANNER_FADE_OUT = 0.3;

// Menu.
inline constexpr double MENU_SPACING = 14;
inline constexpr double TITLE_SIZE = 92, TITLE_SIZE_PORTRAIT = 64, TITLE_OUTLINE = 22;
inline constexpr eng::Color TITLE_COL{1.0, 0.85, 0.25};
inline constexpr double TITLE_WOBBLE = 0.025, TITLE_WOBBLE_TIME = 1.2;
inline constexpr double SUB_SIZE = 28, SUB_OUTLINE = 10, SUB_MAX_W = 600;
inline constexpr double PLAY_SIZE = 44;
inline constexpr eng::Vec2 PLAY_MIN{320, 92};
inline constexpr double CONT_SIZE = 22, CONT_OUTLINE = 7;
inline constexpr eng::Color CONT_COL{1, 0.95, 0.8};
inline constexpr double NEW_SIZE = 20;
inline constexpr eng::Vec2 NEW_MIN{200, 44};
inline constexpr double PAGES_BTN_SPACING = 12, PAGES_BTN_SIZE = 24;
inline constexpr eng::Vec2 PAGES_BTN_MIN{230, 56};
inline constexpr eng::Color LEADERS_COL{0.55, 0.8, 1.0}, LEADERS_COL_H{0.7, 0.88, 1.0};
inline constexpr eng::Color ACH_COL{0.75, 0.62, 1.0}, ACH_COL_H{0.85, 0.75, 1.0};
inline constexpr double BEST_SIZE = 24, BEST_OUTLINE = 8;
inline constexpr eng::Color BEST_COL{1, 0.88, 0.6};
inline constexpr double OPTIONS_SPACING = 12, OPTIONS_LINE_SPACING = 10, OPTIONS_MAX_W = 760;
inline constexpr double OPTION_SIZE = 22;
inline constexpr eng::Vec2 OPTION_MIN{170, 52};
inline constexpr double HOW_SIZE = 21, HOW_OUTLINE = 7, HOW_MAX_W = 560;
inline constexpr eng::Color HOW_COL{1, 0.95, 0.85};
inline constexpr double SAVE_NOTE_SIZE = 19, SAVE_NOTE_OUTLINE = 6;
inline constexpr eng::Color SAVE_NOTE_COL{1, 0.72, 0.55};
inline constexpr double CREDITS_SIZE = 16, CREDITS_OUTLINE = 5;
inline constexpr double CREDITS_TOP = 34, CREDITS_BOTTOM = 8;  // above the window's bottom
// The credits wrap across the window less these sides: on two lines, smaller down to the
// smallest size if they must, on three lines if even that is not enough (a narrow window).
inline constexpr double CREDITS_SIDE = 16, CREDITS_MIN_SIZE = 13, CREDITS_SIZE_STEP = 0.5;
inline constexpr size_t CREDITS_LINES = 2, CREDITS_LINES_NARROW = 3;
inline constexpr double CREDITS_GAP = 8;  // between the menu and the credits
inline constexpr eng::Color CREDITS_COL{1, 0.95, 0.85, 0.8};
inline constexpr double WINDOW_MARGIN = 60, OPTIONS_MARGIN = 40;

// Upgrade cards.
inline constexpr double CARDS_SPACING = 22, CARDS_GAP = 18;
inline constexpr double CARDS_TITLE_SIZE = 46, CARDS_TITLE_OUTLINE = 14;
inline constexpr double CARD_SIZE = 24;
inline constexpr eng::Color CARD_BG{1.0, 0.93, 0.75}, CARD_BG_H{1, 0.97, 0.85};
inline constexpr eng::Color CARD_FACE{1.0, 0.94, 0.78}, CARD_FACE_H{1, 0.98, 0.88};
inline constexpr int CARD_RADIUS = 22, CARD_BORDER = 5, CARD_BORDER_H = 6;
inline constexpr double CARD_EDGE_LIGHTEN_H = 0.3, CARD_HEAD_LIGHTEN = 0.15;
inline constexpr eng::Vec2 CARD_MIN_ROW{250, 200}, CARD_MIN_COLUMN{460, 140};
inline constexpr double CARD_INSET_X = 14, CARD_INSET_Y = 12, CARD_LIST_SPACING = 8;
inline constexpr double CARD_HEAD_SIZE = 30, CARD_HEAD_OUTLINE = 9;
inline constexpr double CARD_DESC_SIZE = 22;
inline constexpr eng::Color CARD_DESC_COL{0.32, 0.16, 0.04};
inline constexpr double CARD_POP_SCALE = 0.5, CARD_POP_TIME = 0.25;
// Presses on the cards are ignored this long after they appear: a click meant for the wave's
// last mouse must not pick a card the player has not seen yet.
inline constexpr double CARD_PRESS_LOCK = 0.35;
inline constexpr eng::Color CARD_COL_DEFAULT{0.9, 0.5, 0.1};
struct CardAccent {
  const char* id;
  eng::Color col;
};
inline constexpr CardAccent CARD_COL[] = {
    {"big", {0.95, 0.45, 0.12}},  {"quick", {0.25, 0.65, 0.95}}, {"fresh", {0.98, 0.75, 0.1}},
    {"trap", {0.85, 0.25, 0.25}}, {"shock", {0.6, 0.35, 0.95}},
};
// The accent of an upgrade's card (CARD_COL_DEFAULT for an id without one).
eng::Color card_col(std::string_view id);

// Game over.
inline constexpr double OVER_SPACING = 14;
inline constexpr double OVER_HEAD_SIZE = 46, OVER_HEAD_OUTLINE = 14;
inline constexpr eng::Color OVER_HEAD_COL{1, 0.85, 0.3};
inline constexpr double RECORD_SIZE = 30, RECORD_OUTLINE = 10;
inline constexpr eng::Color RECORD_COL{0.6, 1.0, 0.5};
inline constexpr double OVER_SCORE_SIZE = 36, OVER_SCORE_OUTLINE = 8;
inline constexpr double OVER_WAVE_SIZE = 24, OVER_WAVE_OUTLINE = 8;
inline constexpr eng::Color OVER_WAVE_COL{1, 0.9, 0.7};
inline constexpr double OVER_BEST_SIZE = 22, OVER_BEST_OUTLINE = 7;
inline constexpr eng::Color OVER_BEST_COL{1, 0.85, 0.6};
inline constexpr double RANK_SIZE = 22, RANK_OUTLINE = 7;
inline constexpr eng::Color RANK_COL{0.65, 0.88, 1.0};
inline constexpr eng::Color REVIVE_COL{0.35, 0.8, 0.35}, REVIVE_COL_H{0.5, 0.9, 0.45};
inline constexpr double REVIVE_SIZE = 26;
inline constexpr eng::Vec2 REVIVE_MIN{440, 78};
inline constexpr double REVIVE_PULSE = 1.04, REVIVE_PULSE_TIME = 0.6;
inline constexpr double HINT_SIZE = 19, HINT_OUTLINE = 6, HINT_MIN_W = 440;
inline constexpr eng::Color HINT_COL{1, 0.95, 0.85, 0.85};
inline constexpr double OVER_BUTTONS_SPACING = 16;
inline constexpr double RETRY_SIZE = 30, MENU_BTN_SIZE = 26;
inline constexpr eng::Vec2 RETRY_MIN{240, 72}, OVER_MENU_MIN{170, 72};
inline constexpr double OVER_FADE_IN = 0.4;

// Pause.
inline constexpr double PAUSE_SPACING = 14;
inline constexpr double PAUSE_TITLE_SIZE = 48, PAUSE_TITLE_OUTLINE = 14;
inline constexpr double RESUME_SIZE = 30;
inline constexpr eng::Vec2 RESUME_MIN{300, 70};
inline constexpr double PAUSE_TOGGLE_SIZE = 24, PAUSE_MENU_SIZE = 26;

// Popups: the frame, the row of buttons at their foot and its cancel button (the new-game
// question and the name dialog).
inline constexpr double POPUP_SPACING = 14, POPUP_TITLE_SIZE = 34, POPUP_TITLE_OUTLINE = 10;
inline constexpr double POPUP_ROW_SPACING = 12;
inline constexpr double CANCEL_SIZE = 22;
inline constexpr eng::Vec2 CANCEL_MIN{160, 60};

// The new-game question.
inline constexpr double QUESTION_SIZE = 22, QUESTION_OUTLINE = 6, QUESTION_MIN_W = 420;
inline constexpr eng::Color WARN_COL{0.95, 0.45, 0.3}, WARN_COL_H{1, 0.55, 0.4};
inline constexpr double YES_SIZE = 24;
inline constexpr eng::Vec2 YES_MIN{200, 60};

// The first-run hint over the first mouse on the table: a small panel with a pointer under it.
inline constexpr double FIRST_HINT_SIZE = 28, FIRST_HINT_OUTLINE = 8;
inline constexpr eng::Vec2 HINT_ARROW{30, 16};  // the pointer's width and height
inline constexpr double HINT_ABOVE = 0.55;      // the tip's height over the mouse, × its size
inline constexpr double HINT_MARGIN = 12;       // kept from the window's edges and the top bar
inline constexpr double HINT_PULSE = 1.08, HINT_PULSE_TIME = 0.45;  // scale and half period
inline constexpr double HINT_FADE_IN = 0.25;

// Button sounds.
inline constexpr double CONFIRM_DB = -4, CLICK_DB = -6, TOGGLE_DB = -6, BACK_DB = -4;
inline constexpr double UNLOCK_DB = -4;

// A flat box: background, rounded corners, border, 18/10 px content margins and a soft shadow.
eng::StyleBox _style(eng::Color bg, eng::Color edge = NO_COLOR, int radius = 18, int border = 0);

// A centred label in the outline tone that lets the pointer through.
eng::Label* _label(eng::Control* parent, std::string text, double size = 26,
                   eng::Color col = C_TEXT, double outline = 8);

// A button in the interface's look: never focused, "hover" at −16 dB on every pointer entry
// (sfx may be null). Secondary buttons pass SECONDARY and SECONDARY_H.
eng::Button* _button(eng::Control* parent, Sfx* sfx, std::string text, double size = 30,
                     eng::Color bg = C_BTN, eng::Color bgh = C_BTN_H);

// Gives a button made elsewhere (a subclass) the look and sounds of _button.
eng::Button* _dress_button(eng::Button* b, Sfx* sfx, double size = 30, eng::Color bg = C_BTN,
                           eng::Color bgh = C_BTN_H);

// A panel in C_DARK with the C_EDGE border.
eng::Panel* _panel(eng::Control* parent);

// A container covering the whole window that centres what is added to it; lets the pointer
// through.
eng::CenterContainer* _center(eng::Control* parent);

// A full-window rectangle of DIM_COL at this alpha that takes the pointer falling on it.
eng::ColorRect* _dim(eng::Control* parent, double alpha, std::string name = {});

// Component-wise from a towards b by f, alpha included.
eng::Color blend(eng::Color a, eng::Color b, double f);

// A text (or format) to wrap, with the space before each number placeholder and before each
// dash made unbreakable: no line then starts with the wave of "wave %d" or with a dash.
std::string bind_words(std::string_view text);

// Upper case for Latin, Latin-1 and Cyrillic letters; everything else unchanged.
std::string upper_text(std::string_view utf8);

// Plays an effect when there is a sound service.
void play_sound(Sfx* sfx, const std::string& name, double vol_db);

// An effect with its volume and pitch, for the screens that name their sounds as constants.
struct SoundCue {
  const char* name;
  double db;
  double pitch = 1;
};
void play_cue(Sfx* sfx, const SoundCue& cue);

}  // namespace game
