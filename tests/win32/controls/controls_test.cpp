// The controls on the system's own child windows, driven as a user drives
// them: clicks and keys through the message loop, paints read back from
// the screen.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/controls.h"
#include "platform/form.h"
#include "platform/msgbox.h"
#include "platform/win32/system/nativecontrols.h"
#include "platform/winconst.h"
#include "tests/win32/controls/controldriver.h"

namespace {

using driver::Window;

// Gives each test a fresh form and owns the controls that Make puts on it. A test makes its
// controls first, then calls ShowForm, and only then drives them through their native windows.
class Win32Controls : public ::testing::Test {
 protected:
  // A skip here keeps the test body from running, but gtest still calls TearDown, which then finds
  // no controls and an empty form pointer.
  void SetUp() override {
    if (!driver::CanShowWindows()) GTEST_SKIP() << "no display to show windows on";
    form_ = std::make_unique<TForm>();
    form_->SetFont(TFont{"Arial", 8});
    form_->SetBounds(0, 0, 400, 400);
  }
  void TearDown() override {
    // The controls must go before the form, because a form frees the controls it still has and
    // deleting them afterwards would free them twice.
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) delete *it;
    controls_.clear();
    form_.reset();
  }
  // The raw pointer stays owned by the fixture, so a test must not delete it. Labels and drop-down
  // lists are made with a height of 0 and find their own.
  template <class T>
  T* Make(int left, int top, int width, int height) {
    auto* control = new T(form_.get());
    controls_.push_back(control);
    control->SetBounds(left, top, width, height);
    return control;
  }
  static Window Native(const TControl* control) { return win32::NativeWindowOf(control); }
  // The window that holds the form's controls.
  Window Host() const { return win32::ParentOf(Native(controls_.front())); }
  // Host asks the first control for its parent window, so at least one control must have been made
  // before this is called.
  void ShowForm() { driver::ShowTopLevel(Host()); }
  static void ClickCentre(const TControl* control) {
    driver::ClickAt(Native(control), control->Width() / 2, control->Height() / 2);
  }

  std::unique_ptr<TForm> form_;
  std::vector<TControl*> controls_;
};

// Each control raises its event for what the user does and stays quiet
// while code sets the same state.
TEST_F(Win32Controls, EventsComeFromTheUserNotFromCode) {
  int events = 0;
  const TNotifyEvent count = [&](TObject*) { ++events; };
  // One row for each kind of control. The functions share the TControl signature so that one loop
  // can run them, and each casts back with an unchecked static_cast; all functions of a row must
  // therefore name the type that its make creates.
  struct Case {
    const char* name;
    std::function<TControl*()> make;
    std::function<void(TControl*)> byCode;
    std::function<void(TControl*)> byUser;
    std::function<void(TControl*)> check;
  };
  int top = 5;
  // Hands out the top edge when a control is made, 5, 45, 85 and so on, so positions follow the
  // order in which the make functions run.
  auto next = [&] {
    const int at = top;
    top += 40;
    return at;
  };
  const std::vector<std::string> items = {"Alpha", "Beta", "Gamma"};
  const Case cases[] = {
      {"check box",
       [&] {
         auto* c = Make<TCheckBox>(5, next(), 120, 20);
         c->SetCaption("Sound Chimes");
         c->OnClick = count;
         return c;
       },
       [](TControl* c) { static_cast<TCheckBox*>(c)->SetChecked(true); },
       [](TControl* c) { ClickCentre(c); },
       [](TControl* c) { EXPECT_FALSE(static_cast<TCheckBox*>(c)->Checked()); }},
      {"list box",
       [&] {
         auto* l = Make<TListBox>(5, next(), 120, 60);
         l->OnClick = count;
         return l;
       },
       [&](TControl* c) {
         auto* l = static_cast<TListBox*>(c);
         l->SetItems(items);
         l->SetItemIndex(1);
         l->SetTopIndex(1);
       },
       [](TControl* c) {
         auto* l = static_cast<TListBox*>(c);
         // The rectangle is asked for only now, after byCode has set the top index, so the click
         // lands on the third item wherever the list shows it.
         const TRect r = l->ItemRect(2);
         driver::ClickAt(Native(l), r.Left + 5, (r.Top + r.Bottom) / 2);
       },
       [](TControl* c) { EXPECT_EQ(static_cast<TListBox*>(c)->ItemIndex(), 2); }},
      {"drop-down list",
       [&] {
         auto* b = Make<TComboBox>(5, next(), 120, 0);
         b->OnClick = count;
         return b;
       },
       [&](TControl* c) {
         auto* b = static_cast<TComboBox*>(c);
         b->SetItems(items);
         b->SetItemIndex(0);
       },
       [](TControl* c) {
         driver::Focus(Native(c));
         driver::Key(driver::VkDown);
       },
       [](TControl* c) { EXPECT_EQ(static_cast<TComboBox*>(c)->ItemIndex(), 1); }},
      {"scroll bar",
       [&] {
         auto* s = Make<TScrollBar>(5, next(), 120, 17);
         s->OnChange = count;
         return s;
       },
       [](TControl* c) {
         auto* s = static_cast<TScrollBar*>(c);
         // The range comes first, so that 50 already lies inside it when the position is set. The
         // user's one step to the right then gives 51.
         s->SetRange(20, 100);
         s->SetPosition(50);
       },
       [](TControl* c) {
         driver::Focus(Native(c));
         driver::Key(driver::VkRight);
       },
       [](TControl* c) { EXPECT_EQ(static_cast<TScrollBar*>(c)->Position(), 51); }},
      {"button",
       [&] {
         auto* b = Make<TButton>(5, next(), 90, 23);
         b->OnClick = count;
         return b;
       },
       [](TControl* c) {
         auto* b = static_cast<TButton*>(c);
         b->SetCaption("&Test Midi");
         b->SetDefault(true);
       },
       [](TControl* c) { ClickCentre(c); }, [](TControl*) {}},
  };
  std::vector<TControl*> made;
  for (const Case& c : cases) made.push_back(c.make());
  ShowForm();
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    events = 0;
    cases[i].byCode(made[i]);
    // Handles the messages still waiting after the change by code, so that an event raised late is
    // counted before the check for zero and not mistaken for the user's.
    driver::Pump();
    EXPECT_EQ(events, 0) << "set by code";
    cases[i].byUser(made[i]);
    // The counter isn't reset after the step by code, so one event here is the total for both
    // steps.
    EXPECT_EQ(events, 1) << "changed by the user";
    cases[i].check(made[i]);
  }
}

// The owner draws each item on the list's canvas with the item's
// rectangle and state; what it draws is what the screen shows.
TEST_F(Win32Controls, OwnerDrawIsCalledWithEachItemsRectangleAndState) {
  auto* list = Make<TListBox>(10, 10, 140, 100);
  list->SetItemHeight(18);
  list->SetItems({"Alpha", "Beta", "Gamma"});
  constexpr TColor Marker = RGB(200, 20, 30);
  std::vector<TRect> rects(3);
  // Starts at a value no expectation below uses, so an item that is never drawn fails its state
  // check instead of passing as 0.
  std::vector<TOwnerDrawState> states(3, 0xFF);
  std::vector<TColor> brushes(3);
  list->OnDrawItem = [&](TObject*, int index, const TRect& rect, TOwnerDrawState state) {
    // An ASSERT in the handler leaves only the handler, which is enough to keep a bad index away
    // from the three vectors.
    ASSERT_GE(index, 0);
    ASSERT_LT(index, 3);
    rects[index] = rect;
    states[index] = state;
    TCanvas& canvas = list->Canvas();
    // The brush is read before the handler changes it, since this is the colour the control chose
    // for the item. The handler leaves Marker in the brush, so the later colour checks also show
    // that the control sets it afresh for the next item.
    brushes[index] = canvas.Brush.Color;
    canvas.FillRect(rect);
    canvas.Brush.Color = Marker;
    canvas.FillRect(TRect{rect.Left + 30, rect.Top + 4, rect.Left + 40, rect.Top + 12});
  };
  ShowForm();
  // Both the selection and the focus are set before the paint, because the second item is expected
  // to carry both flags.
  list->SetItemIndex(1);
  driver::Focus(Native(list));
  driver::PaintNow(Native(list));

  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rects[i], list->ItemRect(i));
    EXPECT_EQ(rects[i].Height(), 18);
    // The marker covers 30 to 40 across and 4 to 12 down from the item's corner, so 35 and 8 hit
    // its middle.
    EXPECT_EQ(driver::PixelAt(Native(list), rects[i].Left + 35, rects[i].Top + 8), Marker);
  }
  EXPECT_EQ(states[0], 0u);
  EXPECT_EQ(states[1], TOwnerDrawState(odSelected | odFocused));
  EXPECT_EQ(states[2], 0u);
  EXPECT_EQ(brushes[0], list->Color());
  EXPECT_EQ(brushes[1], win32::SelectionColour());
  // At 60 across, the pixel lies to the right of the marker and shows the fill made with the
  // control's own brush.
  EXPECT_EQ(driver::PixelAt(Native(list), rects[1].Left + 60, rects[1].Top + 8), win32::SelectionColour());
}

// The same handler draws the closed field and the items of the opened list; only the
// odComboBoxEdit flag tells the two apart. The test paints the closed box first, then opens it and
// looks for an item drawn without that flag.
TEST_F(Win32Controls, TheDropDownListDrawsItsFieldAndItsOpenedItems) {
  auto* box = Make<TComboBox>(10, 10, 140, 0);
  box->SetItems({"Normal", "Ships Bells - Standard"});
  std::vector<std::pair<int, TOwnerDrawState>> drawn;
  int fieldHeight = 0;
  box->OnDrawItem = [&](TObject*, int index, const TRect& rect, TOwnerDrawState state) {
    drawn.emplace_back(index, state);
    if (state & odComboBoxEdit) fieldHeight = rect.Height();
    box->Canvas().FillRect(rect);
  };
  ShowForm();
  box->SetItemIndex(1);
  driver::PaintNow(Native(box));
  ASSERT_FALSE(drawn.empty());
  EXPECT_EQ(drawn.back().first, 1);
  EXPECT_TRUE(drawn.back().second & odComboBoxEdit);
  EXPECT_EQ(fieldHeight, box->ItemHeight());
  EXPECT_GT(box->Height(), box->ItemHeight());
  // With items 16 high, the closed box must be from 17 to 43 high. A height that took in the field
  // and both items would be at least 48.
  EXPECT_LT(box->Height(), 2 * box->ItemHeight() + 12) << "the height is the closed box's";

  // Forgets what the closed box drew, so that only drawing from the opening on counts. Item 0 is
  // looked for because item 1 is the chosen one that the field shows.
  drawn.clear();
  driver::OpenDropDown(Native(box));
  Window opened = driver::DroppedList(Native(box));
  ASSERT_NE(opened, nullptr);
  driver::PaintNow(opened);
  bool sawItem0 = false;
  for (const auto& [index, state] : drawn)
    if (index == 0 && !(state & odComboBoxEdit)) sawItem0 = true;
  EXPECT_TRUE(sawItem0) << "the opened list's items are drawn by the owner too";
}

// Choosing in the opened list is a click even for the item chosen already;
// arrows in the closed box choose at once.
TEST_F(Win32Controls, ADropDownChoiceIsOneClickAlsoForTheSameItem) {
  auto* box = Make<TComboBox>(10, 10, 140, 0);
  box->SetItems({"Normal", "Ships Bells - Standard", "Ships Bells - Paired"});
  box->OnDrawItem = [&](TObject*, int, const TRect& rect, TOwnerDrawState) { box->Canvas().FillRect(rect); };
  int clicks = 0;
  box->OnClick = [&](TObject*) { ++clicks; };
  ShowForm();
  box->SetItemIndex(0);
  // The first round moves the choice from item 0 to item 1. The second starts with item 1 already
  // chosen and picks it again, and must still count one click.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    clicks = 0;
    driver::Focus(Native(box));
    driver::OpenDropDown(Native(box));
    Window opened = driver::DroppedList(Native(box));
    ASSERT_NE(opened, nullptr);
    // One and a half item heights down is the middle of the second row: with items 16 high, y is
    // 24, inside the row from 16 to 32.
    driver::ClickAt(opened, 10, box->ItemHeight() + box->ItemHeight() / 2);
    EXPECT_EQ(box->ItemIndex(), 1);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(driver::DroppedList(Native(box)), nullptr) << "the list closes on the choice";
  }
}

// The rows are one continuous walk, each starting where the one before ended: 50, 51, 50, 49, 50,
// 60, 50, 100, 100, 100, 20, 20. Moving or adding a row changes the positions expected after it.
// Keys that can't move the bar any further must raise no event.
TEST_F(Win32Controls, TheScrollBarMovesByItsKeysAndItsThumb) {
  auto* bar = Make<TScrollBar>(10, 10, 160, 17);
  bar->SetRange(20, 100);
  bar->SetSmallChange(1);
  bar->SetLargeChange(10);
  bar->SetPosition(50);
  int changes = 0;
  bar->OnChange = [&](TObject*) { ++changes; };
  ShowForm();
  driver::Focus(Native(bar));
  // As the system's scroll bars: Left and Up towards the minimum, Page Up
  // by a page towards it.
  const struct {
    const char* name;
    int key;
    int position;
    int changes;
  } rows[] = {
      {"Right", driver::VkRight, 51, 1}, {"Left", driver::VkLeft, 50, 1},  {"Up", driver::VkUp, 49, 1},
      {"Down", driver::VkDown, 50, 1},   {"Page Down", driver::VkNext, 60, 1}, {"Page Up", driver::VkPrior, 50, 1},
      {"End", driver::VkEnd, 100, 1},    {"End at the end", driver::VkEnd, 100, 0},
      {"Right at the end", driver::VkRight, 100, 0}, {"Home", driver::VkHome, 20, 1},
      {"Page Up at the start", driver::VkPrior, 20, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    changes = 0;
    driver::Key(row.key);
    EXPECT_EQ(bar->Position(), row.position);
    EXPECT_EQ(changes, row.changes);
  }
  changes = 0;
  // The walk above left the bar at its minimum of 20, so any higher position proves that the thumb
  // moved. A drag may report several changes on its way, hence at least one.
  driver::DragThumb(Native(bar), 60);
  EXPECT_GT(bar->Position(), 20);
  EXPECT_GE(changes, 1);
}

// Enter presses the default button wherever the focus is, unless another
// button has it; the button's modal result closes the form.
TEST_F(Win32Controls, EnterPressesTheDefaultButtonUnlessAnotherButtonHasTheFocus) {
  auto* check = Make<TCheckBox>(10, 10, 120, 20);
  check->SetCaption("Lock Position");
  auto* test = Make<TButton>(10, 40, 90, 23);
  test->SetCaption("&Test Midi");
  auto* close = Make<TButton>(10, 70, 90, 23);
  close->SetCaption("&Close");
  close->ModalResult = mrOk;
  close->SetDefault(true);
  int tests = 0, closes = 0;
  test->OnClick = [&](TObject*) { ++tests; };
  close->OnClick = [&](TObject*) { ++closes; };
  ShowForm();
  EXPECT_EQ(driver::DefaultId(Host()), win32::ControlId(Native(close)));

  driver::Focus(Native(check));
  driver::Key(driver::VkReturn);
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(tests, 0);
  EXPECT_EQ(form_->ModalResult, mrOk);
  EXPECT_FALSE(check->Checked()) << "Enter is no toggle";

  // Cleared so that the check after the next Enter can't read the result left by the close button.
  // The test button has no modal result of its own, so the form's must stay mrNone.
  form_->ModalResult = mrNone;
  driver::Focus(Native(test));
  driver::Key(driver::VkReturn);
  EXPECT_EQ(tests, 1);
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(form_->ModalResult, mrNone);

  close->SetEnabled(false);
  driver::Focus(Native(check));
  driver::Key(driver::VkReturn);
  EXPECT_EQ(closes, 1) << "a disabled default button is not pressed";
}

// Tab and Shift+Tab follow SetTabOrder; controls not named come after,
// disabled ones are passed over, labels never take the focus.
TEST_F(Win32Controls, TabFollowsTheTabOrder) {
  auto* label = Make<TLabel>(10, 5, 0, 0);
  label->SetCaption("Chimes");
  auto* a = Make<TCheckBox>(10, 20, 120, 20);
  auto* b = Make<TCheckBox>(10, 45, 120, 20);
  auto* c = Make<TCheckBox>(10, 70, 120, 20);
  auto* d = Make<TScrollBar>(10, 95, 120, 17);
  // The order named here differs from the order of creation, so the steps can't pass by creation
  // order alone. With c left out, the full round is d, b, a, c.
  SetTabOrder({d, b, a});
  ShowForm();
  driver::Focus(Native(d));
  const struct {
    const char* name;
    bool shift;
    TControl* lands;
  } steps[] = {{"d to b", false, b}, {"b to a", false, a}, {"a to c, not named", false, c},
               {"c round to d", false, d}, {"back to c", true, c}, {"back to a", true, a}};
  // Each step starts from the focus the last one left, and the final step ends on a. From there
  // Tab would reach c, which is disabled next, so the focus must go round to d.
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    driver::Key(driver::VkTab, step.shift);
    EXPECT_EQ(driver::Focused(), Native(step.lands));
  }
  c->SetEnabled(false);
  driver::Key(driver::VkTab);
  EXPECT_EQ(driver::Focused(), Native(d)) << "the disabled box is passed over";
  EXPECT_FALSE(driver::HasStyle(Native(label), driver::TabStop));
}

// The form previews the keys of its controls: Escape reaches it from a
// list, and a letter it swallows never makes the list jump to its item.
TEST_F(Win32Controls, TheFormPreviewsTheKeysOfItsControls) {
  auto* list = Make<TListBox>(10, 10, 120, 80);
  list->SetItems({"Alpha", "Beta"});
  list->OnDrawItem = [&](TObject*, int, const TRect& rect, TOwnerDrawState) { list->Canvas().FillRect(rect); };
  list->SetItemIndex(0);
  std::vector<int> keys;
  form_->SetKeyPreview(true);
  form_->OnKeyDown = [&](TObject*, int& key, TShiftState) {
    keys.push_back(key);
    // The key comes by reference, and setting it to 0 keeps it from the list. Escape is recorded
    // but left as it is.
    if (key == 'B') key = 0;
  };
  ShowForm();
  driver::Focus(Native(list));
  driver::Key(driver::VkEscape);
  driver::Key('B');
  EXPECT_EQ(keys, (std::vector<int>{driver::VkEscape, 'B'}));
  EXPECT_EQ(list->ItemIndex(), 0) << "the swallowed letter never chose Beta";
  // The counterpart to the check above: with no handler the same letter does choose Beta, so the
  // index stayed at 0 because the form swallowed the key and not because the list ignores letters.
  form_->OnKeyDown = nullptr;
  driver::Key('B');
  EXPECT_EQ(list->ItemIndex(), 1) << "without the preview the letter chooses Beta";
}

// A label measures its caption in its font; a picture shows the form where
// it is transparent, and a label over it shows the picture around its text.
TEST_F(Win32Controls, LabelsFitTheirCaptionAndPicturesShowTheFormThrough) {
  constexpr TColor FormColour = RGB(0, 128, 0), Key = RGB(255, 0, 255), Ink = RGB(20, 20, 200);
  form_->SetColor(FormColour);
  auto* image = Make<TImage>(0, 0, 60, 40);
  TBitmap picture(60, 40);
  // The ten columns on the left get the transparent colour and the rest the ink, so the pixel at x
  // = 3 must show the form and the one at x = 30 the picture.
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 60; ++x) picture.SetPixel(x, y, x < 10 ? Key : Ink);
  picture.Transparent = true;
  picture.TransparentColor = Key;
  image->SetPicture(picture);
  auto* label = Make<TLabel>(20, 10, 0, 0);
  label->SetCaption("Size 100%");
  // The width is read while the label still sizes itself to its caption. AutoSize then goes off
  // before the label is made 15 pixels wider, which leaves a strip without text where the last
  // check reads its pixel. FitWidth must still give the width of the text and not that of the
  // wider label.
  const int shortWidth = label->Width();
  label->AutoSize = false;
  label->SetBounds(20, 10, shortWidth + 15, label->Height());
  auto* check = Make<TCheckBox>(5, 60, 20, 20);
  check->SetCaption("Size 100%");
  ShowForm();
  driver::PaintNow(Host());

  int width = 0, height = 0;
  win32::MeasureText(win32::GdiFont{"Arial", 8}, "Size 100%", width, height);
  EXPECT_EQ(shortWidth, width);
  EXPECT_EQ(label->FitWidth(), width);
  EXPECT_GT(check->FitWidth(), width) << "the box itself takes room";
  EXPECT_EQ(driver::PixelAt(Native(image), 3, 30), FormColour);
  EXPECT_EQ(driver::PixelAt(Native(image), 30, 30), Ink);
  EXPECT_EQ(driver::PixelAt(Native(label), shortWidth + 8, 2), Ink) << "the picture shows around the text";
}

// A single "&" marks the access key and is dropped from the name, while a doubled one stands for a
// real "&". A list box has no caption of its own, so its name has to be set by code.
TEST_F(Win32Controls, AccessibleNamesAreTheCaptionsOrWhatCodeNames) {
  auto* check = Make<TCheckBox>(10, 10, 120, 20);
  check->SetCaption("&Sound && Chimes");
  auto* list = Make<TListBox>(10, 40, 120, 60);
  list->SetAccessibleName("Chimes");
  EXPECT_EQ(check->AccessibleName(), "Sound & Chimes");
  EXPECT_EQ(list->AccessibleName(), "Chimes");
  EXPECT_EQ(win32::TextOf(Native(list)), "Chimes") << "readers take a list's name from its window text";
}

// The system has no Yes and Cancel box: the question gets Yes and No, and
// No answers as Cancel. The form that asks owns the box.
TEST_F(Win32Controls, YesAndCancelQuestionsAreYesAndNoBoxesWhoseNoIsCancel) {
  const struct {
    const char* name;
    std::uint32_t flags;
    int press;
    int answer;
    bool yes, no, cancel;
  } rows[] = {
      {"Yes", MB_YESCANCEL | MB_ICONWARNING, IDYES, IDYES, true, true, false},
      {"No is Cancel", MB_YESCANCEL | MB_ICONWARNING, IDNO, IDCANCEL, true, true, false},
      {"OK", MB_OK | MB_ICONERROR, IDOK, IDOK, false, false, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // The helper that presses the button must exist before MessageBox is called, because that call
    // returns only once the box is answered.
    driver::BoxAnswer user("Warning", row.press);
    EXPECT_EQ(MessageBox(form_->Handle(), "Restore defaults?", "Warning", row.flags), row.answer);
    user.Wait();
    // Without a box found there is nothing to compare, so the test stops before it reads the text
    // and the buttons.
    ASSERT_TRUE(user.Found);
    EXPECT_EQ(user.Text, "Restore defaults?");
    EXPECT_EQ(user.HasYes, row.yes);
    EXPECT_EQ(user.HasNo, row.no);
    EXPECT_EQ(user.HasCancel, row.cancel);
  }
}

// A form frees its controls with its window; a control freed first takes
// its window with it.
TEST_F(Win32Controls, ControlsGoWithTheirFormOrAlone) {
  // Uses a form of its own and plain new instead of Make, since the fixture would delete these
  // controls again in TearDown.
  auto form = std::make_unique<TForm>();
  // Each handler keeps a copy of the pointer, so the use count tells how many controls still live:
  // 3 with both, 2 once the check box is deleted, and 1 when the form has taken the list with it.
  auto alive = std::make_shared<int>(0);
  auto* first = new TCheckBox(form.get());
  first->OnClick = [alive](TObject*) {};
  auto* second = new TListBox(form.get());
  second->OnClick = [alive](TObject*) {};
  // Read while both controls exist, to compare with the form's remaining child windows after the
  // first control is gone.
  const Window secondWindow = Native(second);
  delete first;
  EXPECT_EQ(alive.use_count(), 2) << "the check box went alone";
  EXPECT_EQ(win32::ControlsOf(win32::NativeWindowOf(form.get())),
            (std::vector<win32::NativeWindow>{secondWindow}));
  form.reset();
  EXPECT_EQ(alive.use_count(), 1) << "the list went with the form";
}

}  // namespace
