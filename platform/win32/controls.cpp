#include "platform/controls.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/form.h"
#include "platform/win32/gdi.h"
#include "platform/win32/winapi.h"
#include "platform/winconst.h"

// --- Dialog controls: state only, nothing on screen.
TControl::TControl(TForm* parent, QWidget* widget) : widget_(widget) {}
TControl::~TControl() = default;
int TControl::Left() const { return 0; }
int TControl::Top() const { return 0; }
int TControl::Width() const { return 0; }
int TControl::Height() const { return 0; }
void TControl::SetBounds(int left, int top, int width, int height) {}
void TControl::SetCaption(const std::string& caption) { caption_ = caption; }
TFont TControl::Font() const { return TFont(); }
void TControl::SetFont(const TFont& font) {}
TColor TControl::Color() const { return clWhite; }
void TControl::SetColor(TColor colour) {}
void TControl::SetCursor(int cursor) { cursor_ = cursor; }
bool TControl::Enabled() const { return true; }
void TControl::SetEnabled(bool enabled) {}
bool TControl::Visible() const { return false; }
void TControl::SetVisible(bool visible) {}
void TControl::Invalidate() {}

namespace {
// What the stand-ins keep per control, by control.
template <class T>
std::map<const TObject*, T>& Kept() {
  static std::map<const TObject*, T> kept;
  return kept;
}
template <class T>
T KeptOr(const TObject* control, T fallback) {
  auto it = Kept<T>().find(control);
  return it == Kept<T>().end() ? fallback : it->second;
}
std::string WithoutAmpersands(const std::string& caption) {
  std::string text;
  for (char c : caption)
    if (c != '&') text += c;
  return text;
}
int TextWidthIn(const TFont& font, const std::string& text) {
  int width = 0, height = 0;
  win32::GdiTextExtent(text, win32::GdiFont{font.Name, font.Size, font.Bold, font.Underline, font.Color}, width,
                       height);
  return width;
}
}  // namespace

std::string TControl::AccessibleName() const {
  return namedByCode_ ? KeptOr<std::string>(this, std::string()) : WithoutAmpersands(caption_);
}
void TControl::SetAccessibleName(const std::string& name) {
  namedByCode_ = true;
  Kept<std::string>()[this] = name;
}
int TControl::FitWidth() const { return TextWidthIn(Font(), WithoutAmpersands(caption_)); }
void SetTabOrder(const std::vector<TControl*>& controls) {}
void TControl::DoClick() {
  if (OnClick) OnClick(this);
}

TImage::TImage(TForm* parent) : TControl(parent, nullptr) {}
void TImage::SetPicture(const TBitmap& picture) {}

TLabel::TLabel(TForm* parent) : TControl(parent, nullptr) {}
void TLabel::SetCaption(const std::string& caption) { caption_ = caption; }
void TLabel::SetFocusControl(TControl* control) { focusControl_ = control; }

// The toolkit object a button keeps for its Enter key; none on Windows.
class QObject {
 public:
  virtual ~QObject() = default;
};

class TCustomItemList::ItemCanvas final : public TCanvas {};

TCustomItemList::TCustomItemList(TForm* parent, QWidget* widget, int itemHeight)
    : TControl(parent, widget), itemHeight_(itemHeight), canvas_(std::make_unique<ItemCanvas>()) {}
TCustomItemList::~TCustomItemList() = default;
int TCustomItemList::Count() const { return int(items_.size()); }
std::string TCustomItemList::Items(int index) const {
  return index >= 0 && index < Count() ? items_[std::size_t(index)] : std::string();
}
void TCustomItemList::SetItems(const std::vector<std::string>& items) {
  items_ = items;
  ItemsChanged();
}
void TCustomItemList::SetItemHeight(int height) {
  itemHeight_ = height;
  ItemHeightChanged();
}
TCanvas& TCustomItemList::Canvas() { return *canvas_; }
int TCustomItemList::TextWidth(const std::string& text) const { return TextWidthIn(Font(), text); }
void TCustomItemList::PaintItem(QPainter* painter, int index, const TRect& rect, TOwnerDrawState state,
                                bool selected) {}

namespace {
// The selected item of each list, by list.
std::map<const TObject*, int>& Selections() {
  static std::map<const TObject*, int> selections;
  return selections;
}
int SelectionOf(const TObject* list) {
  auto it = Selections().find(list);
  return it == Selections().end() ? -1 : it->second;
}
}  // namespace

TListBox::TListBox(TForm* parent) : TCustomItemList(parent, nullptr, 16) {}
void TListBox::SetFlat(bool flat) {}
int TListBox::ItemIndex() const { return SelectionOf(this); }
void TListBox::SetItemIndex(int index) { Selections()[this] = index >= 0 && index < Count() ? index : -1; }
int TListBox::TopIndex() const { return 0; }
void TListBox::SetTopIndex(int index) {}
void TListBox::SetCursor(int cursor) { TControl::SetCursor(cursor); }
TRect TListBox::ItemRect(int index) const { return TRect{0, index * itemHeight_, 0, (index + 1) * itemHeight_}; }
void TListBox::ItemsChanged() { Selections().erase(this); }
void TListBox::ItemHeightChanged() {}

TComboBox::TComboBox(TForm* parent) : TCustomItemList(parent, nullptr, 16) {}
int TComboBox::ItemIndex() const { return SelectionOf(this); }
void TComboBox::SetItemIndex(int index) { Selections()[this] = index >= 0 && index < Count() ? index : -1; }
void TComboBox::ItemsChanged() { Selections().erase(this); }
int TComboBox::DropDownWidth() const { return std::max(Width(), KeptOr<int>(this, 0)); }
void TComboBox::SetDropDownWidth(int width) { Kept<int>()[this] = width; }
void TComboBox::ItemHeightChanged() {}

namespace {
std::map<const TObject*, bool>& Checks() {
  static std::map<const TObject*, bool> checks;
  return checks;
}
}  // namespace

TCheckBox::TCheckBox(TForm* parent) : TControl(parent, nullptr) {}
void TCheckBox::SetCaption(const std::string& caption) { caption_ = caption; }
bool TCheckBox::Checked() const { return Checks()[this]; }
void TCheckBox::SetChecked(bool checked) { Checks()[this] = checked; }
void TCheckBox::Click() {
  SetChecked(!Checked());
  DoClick();
}

TScrollBar::TScrollBar(TForm* parent) : TControl(parent, nullptr) {}
int TScrollBar::Min() const { return 0; }
int TScrollBar::Max() const { return 100; }
void TScrollBar::SetRange(int min, int max) {}
int TScrollBar::Position() const { return 0; }
void TScrollBar::SetPosition(int position) {}
namespace {
struct Steps {
  int Small = 1;
  int Large = 10;
};
}  // namespace
int TScrollBar::SmallChange() const { return KeptOr<Steps>(this, Steps()).Small; }
void TScrollBar::SetSmallChange(int change) {
  Steps steps = KeptOr<Steps>(this, Steps());
  steps.Small = change;
  Kept<Steps>()[this] = steps;
}
int TScrollBar::LargeChange() const { return KeptOr<Steps>(this, Steps()).Large; }
void TScrollBar::SetLargeChange(int change) {
  Steps steps = KeptOr<Steps>(this, Steps());
  steps.Large = change;
  Kept<Steps>()[this] = steps;
}

TButton::TButton(TForm* parent) : TControl(parent, nullptr), form_(parent) {}
TButton::~TButton() = default;
void TButton::SetCaption(const std::string& caption) { caption_ = caption; }
void TButton::SetDefault(bool isDefault) { default_ = isDefault; }
void TButton::Click() { DoClick(); }
