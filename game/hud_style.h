#pragma once
// The interface's look: the palette, the recurring tones and sizes, and the small builders every
// label, button, panel and dim layer of the interface is made from. The builders add the new
// control to a parent and return it.
#include <memory>
#include <string>
#include <string_view>

#include "engine/math/color.h"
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

// A flat box: background, rounded corners, border, 18/10 px content margins and a soft shadow.
eng::StyleBox _style(eng::Color bg, eng::Color edge = NO_COLOR, int radius = 18, int border = 0);

// A centred label in the outline tone that lets the pointer through.
eng::Label* _label(eng::Control* parent, std::string text, double size = 26,
                   eng::Color col = C_TEXT, double outline = 8);

// A button in the interface's look: never focused, "hover" at −16 dB on every pointer entry
// (sfx may be null). Secondary buttons pass SECONDARY and SECONDARY_H.
eng::Button* _button(eng::Control* parent, Sfx* sfx, std::string text, double size = 30,
                     eng::Color bg = C_BTN, eng::Color bgh = C_BTN_H);

// A panel in C_DARK with the C_EDGE border.
eng::Panel* _panel(eng::Control* parent);

// A container covering the whole window that centres what is added to it; lets the pointer
// through.
eng::CenterContainer* _center(eng::Control* parent);

// A full-window rectangle of DIM_COL at this alpha that takes the pointer falling on it.
eng::ColorRect* _dim(eng::Control* parent, double alpha, std::string name = {});

// Component-wise from a towards b by f, alpha included.
eng::Color blend(eng::Color a, eng::Color b, double f);

// Upper case for Latin, Latin-1 and Cyrillic letters; everything else unchanged.
std::string upper_text(std::string_view utf8);

// Plays an effect when there is a sound service.
void play_sound(Sfx* sfx, const std::string& name, double vol_db);

}  // namespace game
