// The form controls driven as a user drives them, on whichever backend is
// built: events only for what the user does, owner drawing through the
// canvas, the focus and the keys, default and modal buttons.
#include "platform/controls.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/application.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/form.h"
#include "tests/platform/user.h"

namespace {

class Controls : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!user::CanShowWindows()) GTEST_SKIP() << "no display to show windows on";
    Application()->Initialize("offscreen");
    form_ = std::make_unique<TForm>();
    form_->SetFont(TFont{"Arial", 8});
    form_->SetBounds(0, 0, 400, 400);
  }
  // A height of 0 keeps the control's own.
  template <class T>
  T* Make(int left, int top, int width, int height) {
    auto* control = new T(form_.get());
    control->SetBounds(left, top, width, height ? height : control->Height());
    return control;
  }
  void ShowForm() { user::Show(form_.get()); }

  std::unique_ptr<TForm> form_;
};

// Each control raises its event for what the user does and stays quiet
// while code sets the same state.
TEST_F(Controls, EventsComeFromTheUserNotFromCode) {
  int events = 0;
  const TNotifyEvent count = [&](TObject*) { ++events; };
  struct Case {
    const char* name;
    std::function<TControl*()> make;
    std::function<void(TControl*)> byCode;
    std::function<void(TControl*)> byUser;
    std::function<void(TControl*)> check;
  };
  int top = 5;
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
       [](TControl* c) { user::Click(c); },
       [](TControl* c) { EXPECT_FALSE(static_cast<TCheckBox*>(c)->Checked()); }},
      {"check box by Click",
       [&] {
         auto* c = Make<TCheckBox>(5, next(), 120, 20);
         c->OnClick = count;
         return c;
       },
       [](TControl* c) { static_cast<TCheckBox*>(c)->SetChecked(true); },
       [](TControl* c) { static_cast<TCheckBox*>(c)->Click(); },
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
         const TRect r = l->ItemRect(2);
         user::ClickAt(l, r.Left + 5, (r.Top + r.Bottom) / 2);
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
         user::Focus(c);
         user::Key(user::VkDown);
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
         s->SetRange(20, 100);
         s->SetPosition(50);
       },
       [](TControl* c) {
         user::Focus(c);
         user::Key(user::VkRight);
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
       [](TControl* c) { user::Click(c); }, [](TControl*) {}},
  };
  std::vector<TControl*> made;
  for (const Case& c : cases) made.push_back(c.make());
  ShowForm();
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    events = 0;
    cases[i].byCode(made[i]);
    user::Pump();
    EXPECT_EQ(events, 0) << "set by code";
    cases[i].byUser(made[i]);
    EXPECT_EQ(events, 1) << "changed by the user";
    cases[i].check(made[i]);
  }
}

// A click on an item and an arrow key each choose and report once.
TEST_F(Controls, ListClicksAndKeysSelectAndReport) {
  auto* list = Make<TListBox>(5, 5, 100, 100);
  std::vector<int> reported;
  list->OnClick = [&](TObject*) { reported.push_back(list->ItemIndex()); };
  list->SetItems({"one", "two", "three"});
  EXPECT_EQ(list->ItemIndex(), -1);
  ShowForm();
  const TRect second = list->ItemRect(1);
  EXPECT_EQ(second.Height(), 16) << "the default item height";
  user::ClickAt(list, second.Left + 5, second.Top + 5);
  user::Key(user::VkDown);
  EXPECT_EQ(reported, (std::vector<int>{1, 2}));
}

TEST_F(Controls, ListScrollsBeforeItIsShown) {
  auto* list = Make<TListBox>(0, 0, 100, 16 * 4 + 2);
  std::vector<std::string> items;
  for (int i = 0; i < 30; ++i) items.push_back("item " + std::to_string(i));
  list->SetItems(items);
  list->SetTopIndex(12);
  EXPECT_EQ(list->TopIndex(), 12);
  ShowForm();
  EXPECT_EQ(list->TopIndex(), 12);
}

// The owner draws each item on the list's canvas with the item's
// rectangle and state; what it draws is what the screen shows.
TEST_F(Controls, OwnerDrawIsCalledWithEachItemsRectangleAndState) {
  constexpr TColor Background = RGB(255, 255, 230), Marker = RGB(200, 20, 30);
  auto* list = Make<TListBox>(10, 10, 140, 100);
  list->SetColor(Background);
  list->SetItemHeight(18);
  list->SetItems({"Alpha", "Beta", "Gamma"});
  std::vector<TRect> rects(3);
  std::vector<TOwnerDrawState> states(3, 0xFF);
  std::vector<TColor> brushes(3);
  list->OnDrawItem = [&](TObject* sender, int index, const TRect& rect, TOwnerDrawState state) {
    EXPECT_EQ(sender, list);
    ASSERT_GE(index, 0);
    ASSERT_LT(index, 3);
    rects[index] = rect;
    states[index] = state;
    TCanvas& canvas = list->Canvas();
    brushes[index] = canvas.Brush.Color;
    canvas.FillRect(rect);
    canvas.Brush.Color = Marker;
    canvas.FillRect(TRect{rect.Left + 30, rect.Top + 4, rect.Left + 40, rect.Top + 12});
  };
  ShowForm();
  list->SetItemIndex(1);
  user::Focus(list);
  user::PaintNow(list);

  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rects[i], list->ItemRect(i));
    EXPECT_EQ(rects[i].Height(), 18);
    EXPECT_EQ(user::PixelAt(list, rects[i].Left + 35, rects[i].Top + 8), Marker);
  }
  EXPECT_EQ(rects[1].Top, rects[0].Bottom);
  EXPECT_EQ(states[0], 0u);
  EXPECT_EQ(states[1], TOwnerDrawState(odSelected | odFocused));
  EXPECT_EQ(states[2], 0u);
  EXPECT_EQ(brushes[0], Background);
  EXPECT_EQ(brushes[1], user::SelectionColour(list));
  EXPECT_EQ(user::PixelAt(list, rects[0].Left + 60, rects[0].Top + 8), Background);
  EXPECT_EQ(user::PixelAt(list, rects[1].Left + 60, rects[1].Top + 8), user::SelectionColour(list));
}

// The fault this guards: the list's items live on a window of their own,
// which a repaint of the list's frame alone never reached.
TEST_F(Controls, InvalidateRepaintsTheItemsOnTheScreen) {
  auto* list = Make<TListBox>(0, 0, 120, 80);
  list->SetItems({"a", "b"});
  int drawn = 0;
  list->OnDrawItem = [&](TObject*, int, const TRect& rect, TOwnerDrawState) {
    ++drawn;
    list->Canvas().FillRect(rect);
  };
  ShowForm();
  ASSERT_TRUE(user::PumpUntil([&] { return drawn >= 2; }));
  drawn = 0;
  user::Pump();
  ASSERT_EQ(drawn, 0) << "nothing to paint while nothing changes";
  list->Invalidate();
  EXPECT_TRUE(user::PumpUntil([&] { return drawn >= 2; }));
}

// The current item of a focused list wears a frame over what the owner
// drew; without the focus nothing frames it.
TEST_F(Controls, FocusedListFramesItsCurrentItem) {
  auto* list = Make<TListBox>(0, 0, 120, 80);
  list->SetItems({"a", "b", "c"});
  list->SetItemIndex(1);
  auto* other = Make<TCheckBox>(0, 100, 100, 20);
  list->OnDrawItem = [&](TObject*, int, const TRect& rect, TOwnerDrawState) { list->Canvas().FillRect(rect); };
  ShowForm();
  const TRect item = list->ItemRect(1);
  auto framePixels = [&] {
    user::PaintNow(list);
    const TColor fill = user::SelectionColour(list);
    int count = 0;
    for (int x = item.Left; x < item.Right; ++x)
      count += (user::PixelAt(list, x, item.Top) != fill) + (user::PixelAt(list, x, item.Bottom - 1) != fill);
    for (int y = item.Top; y < item.Bottom; ++y) count += user::PixelAt(list, item.Left, y) != fill;
    return count;
  };
  user::Focus(list);
  ASSERT_TRUE(user::HasFocus(list));
  EXPECT_GT(framePixels(), 40);
  user::Focus(other);
  ASSERT_FALSE(user::HasFocus(list));
  EXPECT_EQ(framePixels(), 0);
}

// The arrows move by SmallChange, the page keys by LargeChange, Home and
// End to the ends, each an OnChange as a drag; at an end nothing changes.
// Which way Up and Page Up go is the system's.
TEST_F(Controls, TheScrollBarMovesByItsKeysAndItsThumb) {
  auto* bar = Make<TScrollBar>(10, 10, 160, 17);
  bar->SetRange(20, 100);
  bar->SetSmallChange(1);
  bar->SetLargeChange(10);
  bar->SetPosition(50);
  EXPECT_TRUE(user::TakesTabFocus(bar));
  int changes = 0;
  bar->OnChange = [&](TObject*) { ++changes; };
  ShowForm();
  user::Focus(bar);
  const int up = user::UpMovesTowardsTheMinimum() ? -1 : 1;
  const int pageToStart = up < 0 ? user::VkPrior : user::VkNext;
  const struct {
    const char* name;
    int key;
    int position;
    int changes;
  } rows[] = {
      {"Right", user::VkRight, 51, 1},
      {"Left", user::VkLeft, 50, 1},
      {"Up", user::VkUp, 50 + up, 1},
      {"Down", user::VkDown, 50, 1},
      {"Page Down", user::VkNext, 50 - 10 * up, 1},
      {"Page Up", user::VkPrior, 50, 1},
      {"End", user::VkEnd, 100, 1},
      {"End at the end", user::VkEnd, 100, 0},
      {"Right at the end", user::VkRight, 100, 0},
      {"Home", user::VkHome, 20, 1},
      {"a page towards the start at the start", pageToStart, 20, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    changes = 0;
    user::Key(row.key);
    EXPECT_EQ(bar->Position(), row.position);
    EXPECT_EQ(changes, row.changes);
  }
  changes = 0;
  user::DragThumb(bar, 60);
  EXPECT_GT(bar->Position(), 20);
  EXPECT_GE(changes, 1);
}

TEST_F(Controls, TheDropDownListDrawsItsFieldAndItsOpenedItems) {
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
  user::PaintNow(box);
  ASSERT_FALSE(drawn.empty());
  EXPECT_EQ(drawn.back().first, 1);
  EXPECT_TRUE(drawn.back().second & odComboBoxEdit);
  EXPECT_EQ(fieldHeight, 16) << "the default item height";
  EXPECT_EQ(fieldHeight, box->ItemHeight());
  EXPECT_GT(box->Height(), box->ItemHeight());
  EXPECT_LT(box->Height(), 2 * box->ItemHeight() + 12) << "the height is the closed box's";

  drawn.clear();
  user::OpenDropDown(box);
  ASSERT_TRUE(user::DropDownOpen(box));
  user::PaintDropped(box);
  bool sawItem0 = false;
  for (const auto& [index, state] : drawn)
    if (index == 0 && !(state & odComboBoxEdit)) sawItem0 = true;
  EXPECT_TRUE(sawItem0) << "the opened list's items are drawn by the owner too";
}

// Choosing in the opened list is a click even for the item chosen already;
// arrows in the closed box choose at once.
TEST_F(Controls, ADropDownChoiceIsOneClickAlsoForTheSameItem) {
  auto* box = Make<TComboBox>(10, 10, 140, 0);
  box->SetItems({"Normal", "Ships Bells - Standard", "Ships Bells - Paired"});
  box->OnDrawItem = [&](TObject*, int, const TRect& rect, TOwnerDrawState) { box->Canvas().FillRect(rect); };
  int clicks = 0;
  box->OnClick = [&](TObject*) { ++clicks; };
  ShowForm();
  box->SetItemIndex(0);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    clicks = 0;
    user::Focus(box);
    user::OpenDropDown(box);
    ASSERT_TRUE(user::DropDownOpen(box));
    user::ClickDroppedAt(box, 10, box->ItemHeight() + box->ItemHeight() / 2);
    EXPECT_EQ(box->ItemIndex(), 1);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(user::DropDownOpen(box)) << "the list closes on the choice";
  }
}

// Enter presses the default button wherever the focus is, unless another
// button has it; the button's modal result closes the form.
TEST_F(Controls, EnterPressesTheDefaultButtonUnlessAnotherButtonHasTheFocus) {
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

  user::RunFromLoop([&] { close->Click(); });
  EXPECT_EQ(form_->ShowModal(), mrOk);
  EXPECT_FALSE(form_->Visible());
  EXPECT_EQ(closes, 1);

  ShowForm();
  closes = 0;
  form_->ModalResult = mrNone;
  user::Focus(check);
  user::Key(user::VkReturn);
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(tests, 0);
  EXPECT_EQ(form_->ModalResult, mrOk);
  EXPECT_FALSE(check->Checked()) << "Enter is no toggle";

  ShowForm();
  form_->ModalResult = mrNone;
  user::Focus(test);
  user::Key(user::VkReturn);
  EXPECT_EQ(tests, 1);
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(form_->ModalResult, mrNone);

  close->SetEnabled(false);
  user::Focus(check);
  user::Key(user::VkReturn);
  EXPECT_EQ(closes, 1) << "a disabled default button is not pressed";
}

TEST_F(Controls, MinimizingTheApplicationLeavesAModalFormOpen) {
  TForm other;
  other.Show();
  bool stillShown = false;
  user::RunFromLoop([&] {
    Application()->Minimize();
    stillShown = form_->Visible() && form_->Modal();
    Application()->Restore();
    form_->Close();
  });
  form_->ShowModal();
  EXPECT_TRUE(stillShown);
  EXPECT_TRUE(other.Visible()) << "restored";
  EXPECT_FALSE(form_->Modal());
}

// Tab and Shift+Tab follow SetTabOrder; controls not named come after,
// disabled ones are passed over, labels never take the focus.
TEST_F(Controls, TabFollowsTheTabOrder) {
  auto* label = Make<TLabel>(10, 5, 0, 0);
  label->SetCaption("Chimes");
  auto* a = Make<TCheckBox>(10, 20, 120, 20);
  auto* b = Make<TCheckBox>(10, 45, 120, 20);
  auto* c = Make<TCheckBox>(10, 70, 120, 20);
  auto* d = Make<TScrollBar>(10, 95, 120, 17);
  SetTabOrder({d, b, a});
  ShowForm();
  user::Focus(d);
  const struct {
    const char* name;
    bool shift;
    TControl* lands;
  } steps[] = {{"d to b", false, b}, {"b to a", false, a}, {"a to c, not named", false, c},
               {"c round to d", false, d}, {"back to c", true, c}, {"back to a", true, a}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    user::Key(user::VkTab, step.shift);
    EXPECT_TRUE(user::HasFocus(step.lands));
  }
  c->SetEnabled(false);
  user::Key(user::VkTab);
  EXPECT_TRUE(user::HasFocus(d)) << "the disabled box is passed over";
  EXPECT_FALSE(user::TakesTabFocus(label));
}

// The form previews the keys of its controls, each once: Escape reaches it
// from a list, and a letter it swallows never makes the list jump to its
// item.
TEST_F(Controls, TheFormPreviewsTheKeysOfItsControls) {
  auto* list = Make<TListBox>(10, 10, 120, 80);
  list->SetItems({"Alpha", "Beta"});
  list->OnDrawItem = [&](TObject*, int, const TRect& rect, TOwnerDrawState) { list->Canvas().FillRect(rect); };
  list->SetItemIndex(0);
  int clicks = 0;
  list->OnClick = [&](TObject*) { ++clicks; };
  std::vector<int> keys;
  form_->SetKeyPreview(true);
  form_->OnKeyDown = [&](TObject*, int& key, TShiftState) {
    keys.push_back(key);
    if (key == 'B') key = 0;
  };
  ShowForm();
  user::Focus(list);
  user::Key(user::VkEscape);
  user::Key('B');
  EXPECT_EQ(keys, (std::vector<int>{user::VkEscape, 'B'}));
  EXPECT_EQ(list->ItemIndex(), 0) << "the swallowed letter never chose Beta";
  EXPECT_EQ(clicks, 0);
  form_->OnKeyDown = nullptr;
  user::Key('B');
  EXPECT_EQ(list->ItemIndex(), 1) << "without the preview the letter chooses Beta";
  EXPECT_EQ(clicks, 1);
}

// A label's width follows its caption; a picture shows the form where it
// is transparent, and a label over it shows the picture around its text.
TEST_F(Controls, LabelsFitTheirCaptionAndPicturesShowTheFormThrough) {
  constexpr TColor FormColour = RGB(0, 128, 0), Key = RGB(255, 0, 255), Ink = RGB(20, 20, 200);
  form_->SetColor(FormColour);
  auto* image = Make<TImage>(0, 0, 160, 40);
  TBitmap picture(160, 40);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 160; ++x) picture.SetPixel(x, y, x < 10 ? Key : Ink);
  picture.Transparent = true;
  picture.TransparentColor = Key;
  image->SetPicture(picture);
  auto* label = Make<TLabel>(20, 10, 0, 0);
  label->SetCaption("Chimes (Chiming - Intro)");
  const int wide = label->Width();
  label->SetCaption("Size 100%");
  const int shortWidth = label->Width();
  EXPECT_LT(shortWidth, wide);
  EXPECT_GT(label->Height(), 0);
  EXPECT_EQ(label->FitWidth(), shortWidth);
  label->AutoSize = false;
  label->SetBounds(20, 10, shortWidth + 15, label->Height());
  auto* check = Make<TCheckBox>(5, 60, 20, 20);
  check->SetCaption("Size 100%");
  EXPECT_GT(check->FitWidth(), shortWidth) << "the box itself takes room";
  ShowForm();
  user::PaintNow(image);
  user::PaintNow(label);

  EXPECT_EQ(user::PixelAt(image, 3, 30), FormColour);
  EXPECT_EQ(user::PixelAt(image, 30, 30), Ink);
  EXPECT_EQ(user::PixelAt(label, shortWidth + 8, 2), Ink) << "the picture shows around the text";
}

TEST_F(Controls, AccessibleNamesAreTheCaptionsOrWhatCodeNames) {
  auto* check = Make<TCheckBox>(10, 10, 120, 20);
  check->SetCaption("&Sound && Chimes");
  auto* list = Make<TListBox>(10, 40, 120, 60);
  list->SetAccessibleName("Chimes");
  EXPECT_EQ(check->AccessibleName(), "Sound & Chimes");
  EXPECT_EQ(list->AccessibleName(), "Chimes");
}

// A form frees its controls with it; a control freed first goes alone.
TEST_F(Controls, ControlsGoWithTheirFormOrAlone) {
  auto alive = std::make_shared<int>(0);
  auto* first = Make<TCheckBox>(0, 0, 100, 20);
  first->OnClick = [alive](TObject*) {};
  auto* second = Make<TListBox>(0, 30, 100, 60);
  second->OnClick = [alive](TObject*) {};
  delete first;
  EXPECT_EQ(alive.use_count(), 2) << "the check box went alone";
  form_.reset();
  EXPECT_EQ(alive.use_count(), 1) << "the list went with the form";
}

}  // namespace
