#pragma once
// The controls a form carries: image, label, list box and drop-down list
// (both drawn by their owner, with a fixed item height), check box,
// horizontal scroll bar and push button. A control is made with its form as
// parent and belongs to it: it is visible at once, and it is freed when the
// form is freed (deleting it earlier is allowed too). Heights not set are the
// toolkit's own height for the control and its caption. Main thread only.
//
// Events report what the user does (a click, a choice, a key, a drag of the
// bar); setting a state in code raises none.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/canvas.h"
#include "platform/types.h"

class TBitmap;
class TForm;

enum TOwnerDrawStateFlag : unsigned {
  odSelected = 1,
  odFocused = 2,
  // The closed drop-down list's own field, showing the chosen item.
  odComboBoxEdit = 4,
};
using TOwnerDrawState = unsigned;

// (control, index, item rectangle, state): draws one item on the control's
// Canvas(), whose brush is the item's background (the selection colour for
// the selected item) and whose font colour suits it.
using TDrawItemEvent = std::function<void(TObject* control, int index, const TRect& rect, TOwnerDrawState state)>;

class TControl : public TObject {
 public:
  ~TControl() override;
  TControl(const TControl&) = delete;
  TControl& operator=(const TControl&) = delete;

  int Left() const;
  int Top() const;
  int Width() const;
  int Height() const;
  int Bottom() const { return Top() + Height(); }
  void SetBounds(int left, int top, int width, int height);
  void SetLeft(int left) { SetBounds(left, Top(), Width(), Height()); }
  void SetTop(int top) { SetBounds(Left(), top, Width(), Height()); }
  void SetWidth(int width) { SetBounds(Left(), Top(), width, Height()); }
  void SetHeight(int height) { SetBounds(Left(), Top(), Width(), height); }

  std::string Caption() const { return caption_; }
  virtual void SetCaption(const std::string& caption);
  // The control's font as the toolkit gives it, until one is set.
  TFont Font() const;
  void SetFont(const TFont& font);
  // The background: of the items in lists, behind the other controls.
  TColor Color() const;
  void SetColor(TColor colour);
  int Cursor() const { return cursor_; }
  virtual void SetCursor(int cursor);
  bool Enabled() const;
  void SetEnabled(bool enabled);
  bool Visible() const;
  void SetVisible(bool visible);
  // Repaints the whole control, items included, at the next paint.
  void Invalidate();
  // The name a screen reader announces; the caption's, "&" left out, until
  // one is set.
  std::string AccessibleName() const;
  void SetAccessibleName(const std::string& name);
  // The width that shows the whole caption, by the toolkit's own measure.
  int FitWidth() const;

  TNotifyEvent OnClick;

  // The backend's side of the control, defined by each backend.
  class Native;
  Native& Backend() const { return *native_; }

 protected:
  // The control owns native.
  TControl(TForm* parent, Native* native);
  void DoClick();
  // Quiet while code, not the user, changes the control.
  bool Setting() const { return setting_ > 0; }
  struct SettingScope {
    explicit SettingScope(TControl* c) : c_(c) { ++c_->setting_; }
    ~SettingScope() { --c_->setting_; }
    TControl* c_;
  };

  Native* native_;
  std::string caption_;

 private:
  int cursor_ = 0;
  int setting_ = 0;
  bool namedByCode_ = false;
};

class TImage final : public TControl {
 public:
  explicit TImage(TForm* parent);
  // Copies the picture; its transparent colour shows the form through.
  void SetPicture(const TBitmap& picture);
};

// A caption; with AutoSize (the default) its width follows the caption.
class TLabel final : public TControl {
 public:
  explicit TLabel(TForm* parent);
  void SetCaption(const std::string& caption) override;
  bool AutoSize = true;
  // The control the label names, for screen readers; null for none.
  TControl* FocusControl() const { return focusControl_; }
  void SetFocusControl(TControl* control);

 private:
  TControl* focusControl_ = nullptr;
};

// The common part of the two owner-drawn lists.
class TCustomItemList : public TControl {
 public:
  int Count() const;
  std::string Items(int index) const;
  // Replaces every item; nothing is selected afterwards.
  void SetItems(const std::vector<std::string>& items);
  // -1 for none.
  virtual int ItemIndex() const = 0;
  virtual void SetItemIndex(int index) = 0;
  int ItemHeight() const { return itemHeight_; }
  void SetItemHeight(int height);

  // The width of text in the control's font, as OnDrawItem draws it.
  int TextWidth(const std::string& text) const;

  // Valid inside OnDrawItem.
  TCanvas& Canvas();
  TDrawItemEvent OnDrawItem;

 protected:
  TCustomItemList(TForm* parent, Native* native, int itemHeight);
  ~TCustomItemList() override;
  virtual void ItemsChanged() = 0;
  virtual void ItemHeightChanged() = 0;
  std::vector<std::string> items_;
  int itemHeight_;

 private:
  std::unique_ptr<TCanvas> canvas_;
};

// While the list has the focus, its current item is framed as the style
// frames a focused item, over what OnDrawItem drew.
class TListBox final : public TCustomItemList {
 public:
  explicit TListBox(TForm* parent);
  // A single flat line instead of the sunken frame.
  void SetFlat(bool flat);
  int ItemIndex() const override;
  void SetItemIndex(int index) override;
  int TopIndex() const;
  void SetTopIndex(int index);
  void SetCursor(int cursor) override;
  // The rectangle of an item in the list's client area.
  TRect ItemRect(int index) const;

 protected:
  void ItemsChanged() override;
  void ItemHeightChanged() override;
};

// A drop-down list without an edit field; OnClick when the user chooses an
// item, also the one already chosen.
class TComboBox final : public TCustomItemList {
 public:
  explicit TComboBox(TForm* parent);
  int ItemIndex() const override;
  void SetItemIndex(int index) override;
  // The width of the opened list; never narrower than the box itself.
  int DropDownWidth() const;
  void SetDropDownWidth(int width);

 protected:
  void ItemsChanged() override;
  void ItemHeightChanged() override;
};

// OnClick when the user toggles it, or through Click.
class TCheckBox final : public TControl {
 public:
  explicit TCheckBox(TForm* parent);
  void SetCaption(const std::string& caption) override;
  bool Checked() const;
  void SetChecked(bool checked);
  // Toggles the mark and raises OnClick, as a click of the user does.
  void Click();
};

// A horizontal scroll bar; OnChange when its position changes other than
// through SetPosition or SetRange. It takes the focus by Tab and by a click
// and then moves by the keys: the arrows by SmallChange, Page Up and Page
// Down by LargeChange, Home and End to the ends, each an OnChange as a drag.
class TScrollBar final : public TControl {
 public:
  explicit TScrollBar(TForm* parent);
  int Min() const;
  int Max() const;
  void SetRange(int min, int max);
  int Position() const;
  void SetPosition(int position);
  int SmallChange() const;
  void SetSmallChange(int change);
  int LargeChange() const;
  void SetLargeChange(int change);
  TNotifyEvent OnChange;
};

// A push button. A click raises OnClick; then, with a ModalResult, the form
// takes it as its own and closes. The default button is pressed by Enter
// anywhere in the form where no other button has the focus.
class TButton final : public TControl {
 public:
  explicit TButton(TForm* parent);
  ~TButton() override;
  void SetCaption(const std::string& caption) override;
  bool Default() const { return default_; }
  void SetDefault(bool isDefault);
  int ModalResult = 0;
  // Clicks the button when it is enabled, as the user does.
  void Click();

 private:
  TForm* form_;
  bool default_ = false;
};

// Tab and Shift+Tab move the focus through the controls in this order;
// controls not named keep their places after them.
void SetTabOrder(const std::vector<TControl*>& controls);

// Modal results.
constexpr int mrNone = 0;
constexpr int mrOk = 1;
constexpr int mrCancel = 2;
