// The name dialog: what is sent, the error lines, typing limits, Enter, the focus, and replies
// that come after the dialog was closed.
#include "game/hud_dialog.h"

#include <gtest/gtest.h>

#include "engine/text/utf8.h"
#include "tests/game/pages_fixture.h"

namespace game::test {
namespace {

using eng::Json;

// Spaces and controls go from both ends and a control inside the name is dropped, joining its
// neighbours, while a run of inner spaces is kept. A name of nothing but spaces becomes empty.
TEST(NameTextTest, SentNamesAreTrimmedOfUnicodeSpaceAndControls) {
  struct Case {
    const char* typed;
    const char* sent;
  };
  // The control case is written as two literals because a hex escape swallows the hex digits after
  // it: \x01b would be the single character 0x1B, not 0x01 followed by b.
  const Case cases[] = {
      {"  Bob  ", "Bob"},
      {"\xE3\x80\x80Вася\xC2\xA0", "Вася"},  // ideographic and no-break spaces
      {"\tA B\n", "A B"},
      {"a\x01"
       "b",
       "ab"},
      {"   ", ""},
      {"Mid  dle", "Mid  dle"},
  };
  for (const Case& c : cases) EXPECT_EQ(name_to_send(c.typed), c.sent) << c.typed;
  // 26 letters are cut after the eighteenth, R. A name with nothing to show, empty or a lone
  // control, appears as an ellipsis.
  EXPECT_EQ(name_for_field("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), "ABCDEFGHIJKLMNOPQR");
  EXPECT_EQ(shown_name(""), "…");
  EXPECT_EQ(shown_name("\x07"), "…");
}

class DialogTest : public PagesTest {
 protected:
  // The stored name has spaces at both ends, so tests can tell the raw text shown in the field
  // from the trimmed text that is sent.
  void open_from_page() {
    game.pname = "  Old Name ";
    pages->show_leaders();
    eng::Button* change = button(pages->page, "Change");
    ASSERT_TRUE(change);
    EXPECT_TRUE(click(change));
    dialog_field =
        all_of<eng::TextField>(popup).empty() ? nullptr : all_of<eng::TextField>(popup).front();
    ASSERT_TRUE(dialog_field);
  }
  eng::Label* error_line() {
    // The line under the field.
    auto labels = all_of<eng::Label>(popup);
    // Relies on the order of labels in the popup: the error line is the second one. Gives null
    // when the popup has fewer than two labels.
    return labels.size() > 1 ? labels[1] : nullptr;
  }
  eng::TextField* dialog_field = nullptr;
};

TEST_F(DialogTest, OpensWithTheNameAndTakesTheFocusWhenTheFrameEnds) {
  open_from_page();
  EXPECT_EQ(dialog_field->text(), "  Old Name ");
  ASSERT_EQ(played("click").size(), 1u);
  EXPECT_DOUBLE_EQ(played("click")[0].db, -6);
  // The focus comes at the end of the frame, not during the click that opens the dialog, so typing
  // into the field needs a frame() first.
  EXPECT_FALSE(dialog_field->has_focus());
  frame();
  EXPECT_TRUE(dialog_field->has_focus());
  EXPECT_EQ(dialog_field->style_focused.border_color, (eng::Color{1, 1, 1, 1}));
  EXPECT_EQ(dialog_field->style_normal.border_color, C_EDGE);
}

TEST_F(DialogTest, TypingStopsAtEighteenCharactersAndEnterSaves) {
  open_from_page();
  frame();
  dialog_field->set_text("");
  // Ж takes two bytes in UTF-8, so 18 of them are 36 bytes: the limit must count characters, not
  // bytes.
  for (int i = 0; i < 19; ++i) ui->input(eng::InputEvent::text(0x416));  // Ж
  EXPECT_EQ(eng::utf8::length(dialog_field->text()), 18u);
  // With the reply held back the dialog stays open after Enter, so SAVE can be clicked for a
  // second request.
  net.mode = FakeNet::Mode::HOLD;
  ui->input(eng::InputEvent::key_down(eng::Key::ENTER));
  ASSERT_EQ(net.renames.size(), 1u);
  EXPECT_EQ(eng::utf8::length(net.renames[0]), 18u);
  // Each save sends its own request.
  click(button(popup, "SAVE"));
  EXPECT_EQ(net.renames.size(), 2u);
}

TEST_F(DialogTest, RefusalsShowTheirErrorLine) {
  struct Case {
    Json reply;
    const char* line;
  };
  // An unknown error, an error that is not a string and a reply without any fields all fall back
  // to the connection message.
  const Case cases[] = {
      {Json{{"ok", false}, {"error", "taken"}}, "That name is taken"},
      {Json{{"ok", false}, {"error", "invalid"}}, "2–18 letters, digits, spaces"},
      {Json{{"ok", false}, {"error", "busy"}}, "No connection to the server"},
      {Json{{"ok", false}, {"error", 5}}, "No connection to the server"},
      {Json::object(), "No connection to the server"},
  };
  open_from_page();
  // One dialog serves all the cases: a refusal leaves it open, so the next SAVE goes to the same
  // popup.
  for (const Case& c : cases) {
    net.rename_reply = {false, c.reply};
    click(button(popup, "SAVE"));
    EXPECT_EQ(error_line()->text, c.line) << c.reply.dump();
    EXPECT_TRUE(popup->visible);
  }
  EXPECT_EQ(net.renames.back(), "Old Name");
  EXPECT_EQ(popups_closed, 0);
}

TEST_F(DialogTest, SuccessConfirmsClosesAndRebuildsTheLeaderboard) {
  open_from_page();
  net.rename_reply = {true, Json{{"ok", true}, {"name", "New Name"}}};
  eng::Control* old_list = list();
  click(button(popup, "SAVE"));
  ASSERT_EQ(played("confirm").size(), 1u);
  EXPECT_DOUBLE_EQ(played("confirm")[0].db, -4);
  EXPECT_EQ(popups_closed, 1);
  EXPECT_NE(list(), old_list);
  EXPECT_EQ(pages->name_label->text, "New Name");
}

TEST_F(DialogTest, RepliesAfterTheDialogClosedTouchOnlyThePageName) {
  open_from_page();
  net.mode = FakeNet::Mode::HOLD;
  click(button(popup, "SAVE"));  // a failure that arrives after cancel is dropped
  click(button(popup, "SAVE"));  // a success that arrives after cancel
  click(button(popup, "Cancel"));
  EXPECT_EQ(popups_closed, 1);
  frame();
  net.fire(false, Json{{"ok", false}, {"error", "taken"}});
  // Taken after the refusal and before the success, so the comparison below shows that the late
  // success left the list alone.
  eng::Control* page_list = list();
  net.fire(true, Json{{"ok", true}, {"name", "Late"}});
  EXPECT_EQ(popups_closed, 1);             // no other popup is closed
  EXPECT_TRUE(played("confirm").empty());  // the player may be elsewhere by now
  EXPECT_EQ(list(), page_list);            // the page is not rebuilt
  EXPECT_EQ(pages->name_label->text, "Late");

  // With the page gone too, nothing at all happens.
  open_from_page();
  // Replies are still held here, so this request is also pending when both the dialog and the page
  // close.
  click(button(popup, "SAVE"));
  click(button(popup, "Cancel"));
  pages->close_page();
  frame();
  net.fire(true, Json{{"ok", true}, {"name", "Later"}});
  EXPECT_FALSE(pages->page_open());
  // Two openings, both made by this test; the late replies added none.
  EXPECT_EQ(popups_opened, 2);
}

TEST_F(DialogTest, KeysTypedInTheFieldDoNotReachTheGame) {
  open_from_page();
  frame();
  EXPECT_TRUE(ui->input(eng::InputEvent::text('p')));
}

}  // namespace
}  // namespace game::test
