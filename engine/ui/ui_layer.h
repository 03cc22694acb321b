#pragma once
// The root of a tree of controls and the window's interface layer: it lays the controls out
// (headless too), routes input to them, and draws them above the 3D view. Several layers stack
// in the order the window was given them; inside one layer later children draw over earlier ones.
//
// Input: a pointer event is offered to the controls under the pointer from the topmost down,
// skipping those that IGNORE it. A control that uses the event takes it; one that STOPs it
// takes it too, and after it only its own ancestors are offered the event. Whatever no control
// took goes back to the window, which hands it to the game. A control that used a press keeps
// the pointer (its moves and the release) until the release; a finger that moves on from a
// button inside a scroll area hands the drag over to the area. Keys and text go to the control
// with the keyboard focus; a focused text field is the layer's text entry for the platform.
#include <memory>
#include <vector>

#include "engine/core/frame_layer.h"
#include "engine/ui/control.h"
#include "engine/ui/painter.h"

namespace eng {

class UiRenderer;

class UiLayer : public Control, public FrameLayer {
 public:
  explicit UiLayer(std::string name = "ui");
  ~UiLayer() override;

  // FrameLayer.
  void set_viewport(const Viewport& vp) override;
  bool input(const InputEvent& e) override;
  void draw(const Viewport& vp) override;
  using Control::draw;  // a layer draws itself as a frame layer, not as a control
  // The shape of the topmost control under the pointer that has one of its own, as of the
  // last pointer move (a control that hides gives it up).
  PointerShape pointer_shape() const override;
  // The focused text field's rectangle (as last laid out) and text.
  TextEntry text_entry() const override;
  bool enter_text(std::string_view text, size_t caret) override;

  // Places every control (also without GL); input and drawing do it first themselves.
  void layout();
  // Paints every visible control into the painter (no GL).
  void paint(Painter& p);
  const Painter& painter() const { return painter_; }

  // The control with the keyboard focus; none once it is hidden, removed or waiting for removal
  // (the focus is then dropped by the next frame or event).
  Control* focused() const;
  void set_focus(Control* c);
  // The control that holds the pointer after a press (null when none).
  Control* pointer_holder() const { return capture_.get(); }
  // The controls under a window point, topmost first, that take part in pointer input.
  std::vector<Control*> controls_at(Vec2 window_point);

  UiLayer* as_layer() override { return this; }
  double time() const { return time_; }
  void update(double dt) override;

 protected:
  std::unique_ptr<Node> clone_self() const override { return std::make_unique<UiLayer>(name()); }

 private:
  void layout_pass();
  void layout_control(Control* c, const Affine2& parent);
  void paint_control(Painter& p, Control* c, double parent_opacity);
  void collect_at(Control* c, Vec2 p, std::vector<Control*>& out);
  void set_hover(const std::vector<Control*>& now);
  bool deliver_captured(const InputEvent& e);
  void drop_stale_state();

  Viewport viewport_;
  Painter painter_;
  std::unique_ptr<UiRenderer> renderer_;
  Handle<Control> focus_, capture_;
  Vec2 press_position_;
  std::vector<Handle<Control>> hovered_;
  double time_ = 0;
};

}  // namespace eng
