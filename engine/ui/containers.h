#pragma once
// Controls that place their children: vertical lists and horizontal rows, wrapping rows,
// centring, panels (a style box around the content) and full-window containers. Hidden
// children take no room.
#include "engine/ui/control.h"
#include "engine/ui/style_box.h"

namespace eng {

enum class Align { BEGIN, CENTER, END };

// Children one after another, vertically (a list) or horizontally (a row), `spacing` pixels
// apart (negative spacing overlaps them). Children with expand along the axis share the free
// space; without any, the group sits at `alignment`. Across the axis each child follows its fit.
class BoxContainer : public Control {
 public:
  BoxContainer(bool vertical, std::string name = {});
  bool vertical;
  double spacing = 4;
  Align alignment = Align::BEGIN;

  Vec2 content_min_size() const override;
  void arrange_children() override;

 protected:
  BoxContainer(const BoxContainer&) = default;
  std::unique_ptr<Node> clone_self() const override {
    return std::unique_ptr<Node>(new BoxContainer(*this));
  }
};

class VBox : public BoxContainer {
 public:
  explicit VBox(double spacing_ = 4, std::string name = {}) : BoxContainer(true, std::move(name)) {
    spacing = spacing_;
  }
};

class HBox : public BoxContainer {
 public:
  explicit HBox(double spacing_ = 4, std::string name = {}) : BoxContainer(false, std::move(name)) {
    spacing = spacing_;
  }
};

// A row that continues on further lines when its width runs out: `spacing` between items,
// `line_spacing` between lines, each line placed at `alignment` (centred by default). Items
// are as high as their line unless their vertical fit says otherwise.
class WrapRow : public Control {
 public:
  explicit WrapRow(std::string name = {});
  double spacing = 4, line_spacing = 4;
  Align alignment = Align::CENTER;

  Vec2 content_min_size() const override;
  void arrange_children() override;

 protected:
  WrapRow(const WrapRow&) = default;
  std::unique_ptr<Node> clone_self() const override {
    return std::unique_ptr<Node>(new WrapRow(*this));
  }

 private:
  struct Line {
    size_t first = 0, count = 0;
    double width = 0, height = 0;
  };
  std::vector<Line> break_lines(double width, std::vector<Control*>& items) const;
};

// Each child at its minimum size, centred.
class CenterContainer : public Control {
 public:
  explicit CenterContainer(std::string name = {});
  Vec2 content_min_size() const override;
  void arrange_children() override;

 protected:
  CenterContainer(const CenterContainer&) = default;
  std::unique_ptr<Node> clone_self() const override {
    return std::unique_ptr<Node>(new CenterContainer(*this));
  }
};

// A style box with the children inside its content margins (each following its fit).
class Panel : public Control {
 public:
  explicit Panel(StyleBox style_ = {}, std::string name = {});
  StyleBox style;

  Vec2 content_min_size() const override;
  void arrange_children() override;
  void draw(Painter& p) override { p.draw_style_box(style, {{}, size}); }

 protected:
  Panel(const Panel&) = default;
  std::unique_ptr<Node> clone_self() const override {
    return std::unique_ptr<Node>(new Panel(*this));
  }
};

// Covers the whole window whatever its parent's placement; its children are placed by their
// anchors (or by hand). Lets the pointer through unless told otherwise.
class FullWindow : public Control {
 public:
  explicit FullWindow(std::string name = {});
  void arrange_children() override;

 protected:
  FullWindow(const FullWindow&) = default;
  std::unique_ptr<Node> clone_self() const override {
    return std::unique_ptr<Node>(new FullWindow(*this));
  }
};

}  // namespace eng
