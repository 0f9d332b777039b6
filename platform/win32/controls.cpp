// The controls as the system's own child windows (system/nativecontrols),
// the lists owner-drawn through a bitmap of their own.
#include "platform/controls.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend/controlparts.h"
#include "platform/bitmap.h"
#include "platform/form.h"
#include "platform/win32/native.h"
#include "platform/win32/system/devicepixels.h"
#include "platform/win32/system/gdi.h"
#include "platform/win32/system/nativecontrols.h"
#include "platform/win32/windowcanvas.h"
#include "platform/winconst.h"

// The controls are the system's own child windows (nativecontrols.cpp);
// TControl's native side keeps each one's state.

using win32::ControlKind;
using win32::NativeWindow;

namespace {

win32::GdiFont GdiFontOf(const TFont& font) {
  return win32::GdiFont{font.Name, font.Size, font.Bold, font.Underline, font.Color};
}

// Describes the bitmap's rows by first row and row length, so it has to be taken after any SetSize
// on the bitmap, as PaintItem and SetPicture do.
win32::Pixels PixelsOf(TBitmap& bitmap) {
  return win32::Pixels{bitmap.ScanLine(0), bitmap.Width(), bitmap.Height(), bitmap.RowBytes()};
}

// A cursor outside these four gives 0, which CursorId hands on unchanged.
int SystemCursor(int cursor) {
  switch (cursor) {
    case crHandPoint: return 32649;  // IDC_HAND
    case crDrag: return 32646;       // IDC_SIZEALL
    case crAppStart: return 32650;   // IDC_APPSTARTING
    case crNoDrop: return 32648;     // IDC_NO
    default: return 0;
  }
}

}  // namespace

using ControlState = TControl::Native;

namespace {

// The native sides in the order they were made. The constructor adds and the destructor removes;
// Backdrop and DefaultButtonOf search it, so among several matches the control made first wins.
std::vector<ControlState*>& States() {
  static std::vector<ControlState*> states;
  return states;
}

// Declared ahead because HostFor needs it, while its body refers to DefaultButtonOf, which needs
// the whole of ControlState.
void InstallHandlers();

// The form's system window; null without a display, and then so are its
// controls' windows.
NativeWindow HostFor(const TForm* form) {
  // Called here so that the filters and the hook are in place before the first control's window is
  // made.
  InstallHandlers();
  return form ? win32::NativeWindowOf(form) : nullptr;
}

}  // namespace

// One control's system window together with the state that window does not hold. The system
// reports to it through ControlSink, and it passes events on to the owner's handlers. TControl
// owns it and deletes it in its destructor; Destroyed runs the other way round, when the window
// goes first and takes the TControl along.
class TControl::Native final : public win32::ControlSink {
 public:
  // The owner's own constructor has not run yet at this point (NewState is called for the base
  // class's argument), so the pointer may be stored here but not used.
  Native(TControl* owner, TForm* form, ControlKind kind) : owner(owner), form(form), kind(kind) {
    // In the list before the window exists: until CreateControl returns, window is null, and both
    // searches of the list skip such an entry.
    States().push_back(this);
    window = win32::CreateControl(kind, HostFor(form), this);
    // ownFont stays false, so Font() goes on asking the form.
    if (form) win32::SetControlFont(window, GdiFontOf(form->Font()));
  }
  ~Native() override {
    // Out of the list first, so that no search can meet this control while its window is being
    // destroyed.
    States().erase(std::remove(States().begin(), States().end(), this), States().end());
    if (image) win32::FreeBitmap(image);
    win32::DestroyControl(window);
  }

  TControl* owner;
  TForm* form;
  ControlKind kind;
  NativeWindow window = nullptr;
  // Tells a font set through SetFont from one taken from the form; ownColour does the same for the
  // colour.
  bool ownFont = false;
  TFont font;
  bool ownColour = false;
  TColor colour = clWhite;
  std::string accessibleName;
  // The steps for the bar's arrows and for a click beside its thumb, both kept at 1 or more by
  // their setters.
  int smallChange = 1;
  int largeChange = 10;
  // Asked while the list is being made, before its class is.
  int itemHeight = 16;
  // A picture: as drawn (its transparent colour filled with the form's) and
  // as the system's bitmap, for the labels over it.
  TBitmap composed;
  // Owned here: made in SetPicture, freed when the picture is replaced or the control goes. Null
  // means no picture, and Backdrop passes over the control.
  void* image = nullptr;

  TFont Font() const {
    if (ownFont) return font;
    return form ? form->Font() : TFont();
  }
  // Lists are white unless given a colour of their own; the other kinds blend into the form.
  TColor Background() const {
    if (ownColour) return colour;
    if (kind == ControlKind::ListBox || kind == ControlKind::ComboBox) return clWhite;
    return form ? form->Color() : clWhite;
  }

  void Pressed() override;
  void Chosen() override;
  void Scrolled(win32::ScrollRequest request, int thumb) override;
  void DrawItem(const win32::ItemPaint& paint) override;
  int ItemHeight() const override;
  // Buttons and scroll bars answer false and leave both values untouched. For the rest the colours
  // are worked out at each call, so a repaint is enough to show a new one.
  bool Colours(std::uint32_t& text, std::uint32_t& background) const override {
    if (kind == ControlKind::Button || kind == ControlKind::ScrollBar) return false;
    text = Font().Color;
    background = Background();
    return true;
  }
  bool Backdrop(void*& bitmap, int& left, int& top) const override;
  // Read from the owner each time, which is why SetCursor only has to store the id and refresh.
  int CursorId() const override { return SystemCursor(owner->Cursor()); }
  void Destroyed() override {
    // The form's window took the control with it: so goes the control.
    window = nullptr;
    // Ends in ~Native by way of ~TControl, so this object is gone afterwards and nothing may
    // follow. The window is cleared above so that it is not destroyed a second time. The owner
    // must have been made with new.
    delete owner;
  }
};

namespace {

ControlState* StateOf(const TControl* control) { return &control->Backend(); }

// Boxes that merely share an edge do not overlap: with one from 0 to 10 and the next starting at
// 10, the test 10 < 10 fails.
bool Overlaps(const win32::Box& a, const win32::Box& b) {
  return a.Left < b.Left + b.Width && b.Left < a.Left + a.Width && a.Top < b.Top + b.Height && b.Top < a.Top + a.Height;
}

// Draws on a bitmap of the list's own, at the screen's pixels: the items'
// pixels are copied to the system's device context when the handler has
// drawn them in units.
class ItemCanvas final : public TCanvas {
 public:
  TBitmap& Pixels() { return pixels_; }

 protected:
  // Drawing in units lands on scaled pixels: at a ratio of 1.5, an item 16 units high covers 24
  // rows.
  std::unique_ptr<Native> Begin() override { return std::make_unique<Native>(&pixels_, win32::DeviceRatio()); }

 private:
  TBitmap pixels_;
};

// Prepares the list's canvas, calls OnDrawItem and copies the item to dc.
void PaintItem(TCustomItemList* list, void* dc, int index, const TRect& rect, TOwnerDrawState state, bool selected) {
  if (rect.Width() <= 0 || rect.Height() <= 0) return;
  // The cast holds because TCustomItemList's constructor makes each list's canvas an ItemCanvas.
  auto& canvas = static_cast<ItemCanvas&>(list->Canvas());
  TBitmap& pixels = canvas.Pixels();
  const int right = win32::ToDevice(rect.Right), bottom = win32::ToDevice(rect.Bottom);
  // Items are drawn at their place in the list, not at 0, 0, so the bitmap must reach their right
  // and bottom edges. It only grows: at a ratio of 1.5, an item ending at 100, 48 needs 150 by 72
  // pixels.
  if (pixels.Width() < right || pixels.Height() < bottom)
    pixels.SetSize(std::max(pixels.Width(), right), std::max(pixels.Height(), bottom));
  const TFont font = list->Font();
  // The canvas is shared by all items of the list, so font, brush and pen are set anew each time;
  // otherwise one item would inherit what the handler left behind at the last.
  canvas.Font = font;
  canvas.Font.Color = selected ? win32::SelectionTextColour() : font.Color;
  canvas.Brush.Color = selected ? win32::SelectionColour() : list->Color();
  canvas.Brush.Style = bsSolid;
  canvas.Pen = TPen{};
  // An exception from the handler ends here instead of passing through the system's drawing call,
  // and what was drawn so far is still copied.
  try {
    if (list->OnDrawItem && index >= 0) list->OnDrawItem(list, index, rect, state);
    else canvas.FillRect(rect);
  } catch (...) {
  }
  // Both edges are converted and the size is their difference, so items that touch in units also
  // touch in pixels.
  const int left = win32::ToDevice(rect.Left), top = win32::ToDevice(rect.Top);
  win32::CopyToDc(dc, std::max(0, rect.Left), std::max(0, rect.Top), PixelsOf(pixels), left, top, right - left,
                  bottom - top);
}

}  // namespace

// Finds the picture a label lies over, so that the label can be drawn on it. left and top receive
// the picture's corner, not an offset from the label. When the answer is false, the outputs are
// left as they were.
bool ControlState::Backdrop(void*& bitmap, int& left, int& top) const {
  if (kind != ControlKind::Label) return false;
  const NativeWindow parent = win32::ParentOf(window);
  const win32::Box own = win32::BoundsOf(window);
  for (ControlState* s : States()) {
    // Only a shown image that has a picture and the same parent counts; boxes are compared between
    // siblings alone.
    if (s->kind != ControlKind::Image || !s->image || !s->window || win32::ParentOf(s->window) != parent ||
        !win32::IsShown(s->window))
      continue;
    const win32::Box box = win32::BoundsOf(s->window);
    if (!Overlaps(own, box)) continue;
    bitmap = s->image;
    left = box.Left;
    top = box.Top;
    return true;
  }
  return false;
}

void ControlState::Pressed() {
  if (kind == ControlKind::CheckBox) {
    Raise(owner->OnClick, owner);
    return;
  }
  auto* button = static_cast<TButton*>(owner);
  // Form and result are taken before OnClick, because the handler may destroy the button; after it
  // only locals are used. A ModalResult the handler gives the button therefore counts from the
  // next press on.
  TForm* owningForm = form;
  const int result = button->ModalResult;
  Raise(owner->OnClick, owner);
  if (result != mrNone && owningForm) {
    // Set after OnClick, so the button's result replaces one the handler gave the form. A nonzero
    // value is also what ends the loop in ShowModal.
    owningForm->ModalResult = result;
    owningForm->Close();
  }
}

void ControlState::Chosen() {
  // A click that leaves nothing selected, as in an empty list, raises no event.
  if (win32::Selection(window) >= 0) Raise(owner->OnClick, owner);
}

// Turns a request into a position, keeps it in range and reports real changes only. With a range
// of 0 to 100, position 95 and a page of 10, PageRight gives 105, cut to 100; a second PageRight
// changes nothing and raises no OnChange.
void ControlState::Scrolled(win32::ScrollRequest request, int thumb) {
  const win32::ScrollState s = win32::ScrollStateOf(window);
  int position = s.Position;
  switch (request) {
    case win32::ScrollRequest::LineLeft: position -= smallChange; break;
    case win32::ScrollRequest::LineRight: position += smallChange; break;
    case win32::ScrollRequest::PageLeft: position -= largeChange; break;
    case win32::ScrollRequest::PageRight: position += largeChange; break;
    case win32::ScrollRequest::ThumbTrack:
    case win32::ScrollRequest::ThumbPosition: position = thumb; break;
    case win32::ScrollRequest::Left: position = s.Min; break;
    case win32::ScrollRequest::Right: position = s.Max; break;
    // The end of a scroll carries no movement of its own; the requests before it have already set
    // the position.
    case win32::ScrollRequest::End: return;
  }
  // The inner max keeps the upper bound from falling below the lower, which std::clamp requires.
  position = std::clamp(position, s.Min, std::max(s.Min, s.Max));
  if (position == s.Position) return;
  // Stored before the event, so that a handler asking for Position() gets the new value.
  win32::SetScrollPosition(window, position);
  Raise(static_cast<TScrollBar*>(owner)->OnChange, owner);
}

// Answered from the field and not through the owner, which is not yet constructed when the system
// first asks.
int ControlState::ItemHeight() const { return itemHeight; }

void ControlState::DrawItem(const win32::ItemPaint& paint) {
  const TRect rect{paint.Item.Left, paint.Item.Top, paint.Item.Left + paint.Item.Width, paint.Item.Top + paint.Item.Height};
  if (kind == ControlKind::Image) {
    // The picture is at the screen's pixels (SetPicture).
    TBitmap area(std::max(1, win32::ToDevice(rect.Width())), std::max(1, win32::ToDevice(rect.Height())));
    // Put together off screen and copied in one go; where the window is larger than the picture,
    // the background colour remains.
    TCanvas canvas(&area);
    canvas.Brush.Color = Background();
    canvas.FillRect(TRect{0, 0, area.Width(), area.Height()});
    canvas.Draw(0, 0, composed);
    win32::CopyToDc(paint.Dc, rect.Left, rect.Top, PixelsOf(area), 0, 0, area.Width(), area.Height());
    return;
  }
  auto* list = static_cast<TCustomItemList*>(owner);
  TOwnerDrawState state = 0;
  if (paint.Selected) state |= odSelected;
  if (paint.Focused) state |= odFocused;
  if (paint.Field) state |= odComboBoxEdit;
  // An empty list, or a box with nothing chosen, still shows where the focus is.
  const int index = paint.Index >= 0 && paint.Index < list->Count() ? paint.Index : -1;
  PaintItem(list, paint.Dc, index, rect, state, paint.Selected);
  // Comes last, since the copy in PaintItem would cover the frame.
  if (paint.Focused) win32::DrawFocusFrame(paint.Dc, paint.Item);
}

namespace {

// The control id of the first default button in this window that can be pressed now, or 0. Enabled
// and visible are checked at each call, so a disabled default button gives way to another.
int DefaultButtonOf(NativeWindow root) {
  for (ControlState* s : States()) {
    if (s->kind != ControlKind::Button || !s->window || win32::ParentOf(s->window) != root) continue;
    auto* button = static_cast<TButton*>(s->owner);
    if (button->Default() && button->Enabled() && button->Visible()) return win32::ControlId(s->window);
  }
  return 0;
}

void InstallHandlers() {
  // The static's initialiser runs once, however many controls are made; otherwise the filters
  // would be added again with each.
  static const bool installed = [] {
    win32::AddMessageFilter(&win32::ControlMessage);
    win32::AddLoopFilter(&win32::DialogKeys);
    win32::SetDefaultButtonHook(&DefaultButtonOf);
    return true;
  }();
  (void)installed;
}

// The kinds that draw their window text. For the others SetCaption uses that text only as a name
// for readers.
bool ShowsCaption(ControlKind kind) {
  return kind == ControlKind::Label || kind == ControlKind::CheckBox || kind == ControlKind::Button;
}

}  // namespace

NativeWindow win32::NativeWindowOf(const TControl* control) { return control ? StateOf(control)->window : nullptr; }

// --- TControl ---

TControl::TControl(TForm* parent, Native* native) : native_(native) {}

TControl::~TControl() { delete native_; }

// Position and size are asked of the window each time; no copy is kept that could fall out of
// step.
int TControl::Left() const { return win32::BoundsOf(StateOf(this)->window).Left; }
int TControl::Top() const { return win32::BoundsOf(StateOf(this)->window).Top; }
int TControl::Width() const { return win32::BoundsOf(StateOf(this)->window).Width; }
int TControl::Height() const { return win32::BoundsOf(StateOf(this)->window).Height; }

// For a drop-down list the height passed in is ignored. With items of 16 the window gets the
// field's height plus 8 * 16 + 2 = 130, room for eight items.
void TControl::SetBounds(int left, int top, int width, int height) {
  ControlState* s = StateOf(this);
  // A drop-down list's window height is the closed field and its opened
  // list together; the field keeps the system's height.
  if (s->kind == ControlKind::ComboBox)
    height = win32::FieldHeight(s->window) + 8 * static_cast<TComboBox*>(this)->ItemHeight() + 2;
  win32::MoveControl(s->window, win32::Box{left, top, std::max(0, width), std::max(0, height)});
}

void TControl::SetCaption(const std::string& caption) {
  caption_ = caption;
  ControlState* s = StateOf(this);
  // A shown caption keeps its accelerator mark; a name for readers goes without it, and gives way
  // to one set by SetAccessibleName.
  if (ShowsCaption(s->kind)) win32::SetText(s->window, caption);
  else if (!namedByCode_ && s->kind != ControlKind::ComboBox) win32::SetText(s->window, WithoutAccelerator(caption));
}

std::string TControl::AccessibleName() const {
  return namedByCode_ ? StateOf(this)->accessibleName : WithoutAccelerator(caption_);
}

void TControl::SetAccessibleName(const std::string& name) {
  // Set for an empty name too, so from here on the caption no longer supplies the name.
  namedByCode_ = true;
  ControlState* s = StateOf(this);
  s->accessibleName = name;
  // Readers name a list or a bar by its window text; a drop-down list would
  // take the text as a choice, and the others show it.
  if (s->kind == ControlKind::ListBox || s->kind == ControlKind::ScrollBar) win32::SetText(s->window, name);
}

// The width the caption needs in this kind of control: text 40 wide gives 61 for a check box, 56
// for a button and 40 for a label.
int TControl::FitWidth() const {
  ControlState* s = StateOf(this);
  int width = 0, height = 0;
  win32::MeasureText(GdiFontOf(Font()), WithoutAccelerator(caption_), width, height);
  switch (s->kind) {
    case ControlKind::CheckBox: return width + 13 + 4 + 4;  // the box, its gap, the focus frame's room
    case ControlKind::Button: return width + 16;
    default: return width;
  }
}

TFont TControl::Font() const { return StateOf(this)->Font(); }

void TControl::SetFont(const TFont& font) {
  ControlState* s = StateOf(this);
  s->ownFont = true;
  s->font = font;
  win32::SetControlFont(s->window, GdiFontOf(font));
  win32::Repaint(s->window);
}

TColor TControl::Color() const { return StateOf(this)->Background(); }

void TControl::SetColor(TColor colour) {
  ControlState* s = StateOf(this);
  s->ownColour = true;
  s->colour = colour;
  Invalidate();
}

void TControl::SetCursor(int cursor) {
  cursor_ = cursor;
  win32::RefreshCursor(StateOf(this)->window);
}

bool TControl::Enabled() const { return win32::IsEnabled(StateOf(this)->window); }
void TControl::SetEnabled(bool enabled) { win32::Enable(StateOf(this)->window, enabled); }
bool TControl::Visible() const { return win32::IsShown(StateOf(this)->window); }
void TControl::SetVisible(bool visible) { win32::Show(StateOf(this)->window, visible); }
void TControl::Invalidate() { win32::Repaint(StateOf(this)->window); }

void TControl::DoClick() { Raise(OnClick, this); }

// The system tabs through sibling windows in their stacking order, so chaining them sets the tab
// order. The list must hold no null entries.
void SetTabOrder(const std::vector<TControl*>& controls) {
  std::vector<NativeWindow> windows;
  for (TControl* c : controls) windows.push_back(StateOf(c)->window);
  win32::ChainZOrder(windows);
}

namespace {
template <class T>
ControlState* NewState(T* owner, TForm* form, ControlKind kind) {
  // Handed as a raw pointer to TControl's constructor, which takes ownership.
  return new ControlState(owner, form, kind);
}
int TextHeight(const TFont& font) {
  int width = 0, height = 0;
  // A capital and a descender, to measure a full line whatever the caption.
  win32::MeasureText(GdiFontOf(font), "Ag", width, height);
  return height;
}
}  // namespace

// --- TImage ---

TImage::TImage(TForm* parent) : TControl(parent, NewState(this, parent, ControlKind::Image)) {
  // Below the labels that lie over it.
  win32::ShowAtBottom(StateOf(this)->window);
}

void TImage::SetPicture(const TBitmap& picture) {
  ControlState* s = StateOf(this);
  if (s->image) win32::FreeBitmap(s->image);
  // Stays null for an empty picture, so labels find no backdrop there.
  s->image = nullptr;
  // At the screen's pixels: the picture's own when it has as many.
  const double ratio = win32::DeviceRatio();
  // On a 1.5 screen a 100 by 40 picture of ratio 1 becomes 150 by 60, while one of ratio 1.5 keeps
  // its size. A ratio of 0 or less counts as 1.
  const double scale = ratio / (picture.PixelRatio > 0 ? picture.PixelRatio : 1.0);
  s->composed.Assign(picture);
  // The copy is drawn opaque, its transparent places being filled below with the background. That
  // colour is the one in force during this call, so a later colour needs SetPicture again.
  s->composed.Transparent = false;
  if (scale != 1.0) {
    s->composed.SetSize(int(std::lround(picture.Width() * scale)), int(std::lround(picture.Height() * scale)));
    s->composed.PixelRatio = ratio;
  }
  if (!picture.Empty()) {
    TCanvas canvas(&s->composed);
    canvas.Brush.Color = s->Background();
    canvas.FillRect(TRect{0, 0, s->composed.Width(), s->composed.Height()});
    canvas.StretchDraw(TRect{0, 0, s->composed.Width(), s->composed.Height()}, picture);
    s->image = win32::MakeBitmap(PixelsOf(s->composed));
  }
  Invalidate();
}

// --- TLabel ---

TLabel::TLabel(TForm* parent) : TControl(parent, NewState(this, parent, ControlKind::Label)) {
  SetBounds(0, 0, 0, TextHeight(Font()));
}

// With AutoSize the label takes the size of its text in the font of this moment, so the font
// should be set before the caption.
void TLabel::SetCaption(const std::string& caption) {
  TControl::SetCaption(caption);
  if (!AutoSize) return;
  int width = 0, height = 0;
  win32::MeasureText(GdiFontOf(Font()), caption, width, height);
  SetBounds(Left(), Top(), width, height);
}

void TLabel::SetFocusControl(TControl* control) {
  focusControl_ = control;
  // A label that names a control marks its key, as in a dialog of the
  // system's; the order below puts the control right after it.
  win32::SetMnemonic(StateOf(this)->window, control != nullptr);
  // Readers take the name of a list from the label just before it.
  if (!control) return;
  ControlState* own = StateOf(this);
  ControlState* named = StateOf(control);
  // Only siblings share an order, so a control in another window leaves it unchanged.
  if (win32::ParentOf(own->window) != win32::ParentOf(named->window)) return;
  std::vector<NativeWindow> order = win32::ControlsOf(win32::ParentOf(own->window));
  // The label is taken out before the search, since erasing would invalidate the position found.
  // Inserting there puts it directly before its control: A, B, label becomes A, label, B when it
  // names B.
  order.erase(std::remove(order.begin(), order.end(), own->window), order.end());
  auto at = std::find(order.begin(), order.end(), named->window);
  if (at == order.end()) return;
  order.insert(at, own->window);
  win32::ChainZOrder(order);
}

// --- The owner-drawn lists ---

TCustomItemList::TCustomItemList(TForm* parent, Native* native, int itemHeight)
    : TControl(parent, native), itemHeight_(itemHeight), canvas_(std::make_unique<ItemCanvas>()) {
  // The height is kept twice, in itemHeight_ for the class and in the native side for the system's
  // question; ItemHeightChanged must update both and the window.
  StateOf(this)->itemHeight = itemHeight;
  win32::SetItemHeight(StateOf(this)->window, itemHeight);
}

int TCustomItemList::TextWidth(const std::string& text) const {
  int width = 0, height = 0;
  win32::MeasureText(GdiFontOf(Font()), text, width, height);
  return width;
}

// --- TListBox ---

TListBox::TListBox(TForm* parent) : TCustomItemList(parent, NewState(this, parent, ControlKind::ListBox), 16) {}

void TListBox::SetFlat(bool flat) { win32::SetFlatBorder(StateOf(this)->window, flat); }

int TListBox::ItemIndex() const { return win32::Selection(StateOf(this)->window); }

void TListBox::SetItemIndex(int index) {
  // An index out of range clears the selection, whereas SetTopIndex ignores one.
  win32::Select(StateOf(this)->window, index >= 0 && index < Count() ? index : -1);
}

int TListBox::TopIndex() const { return Count() > 0 ? win32::TopItem(StateOf(this)->window) : -1; }

void TListBox::SetTopIndex(int index) {
  if (index >= 0 && index < Count()) win32::SetTopItem(StateOf(this)->window, index);
}

void TListBox::SetCursor(int cursor) { TControl::SetCursor(cursor); }

TRect TListBox::ItemRect(int index) const {
  if (index < 0 || index >= Count()) return TRect{};
  const win32::Box b = win32::ItemBox(StateOf(this)->window, index);
  return TRect{b.Left, b.Top, b.Left + b.Width, b.Top + b.Height};
}

void TListBox::ItemsChanged() { win32::SetItems(StateOf(this)->window, items_); }

void TListBox::ItemHeightChanged() {
  StateOf(this)->itemHeight = itemHeight_;
  win32::SetItemHeight(StateOf(this)->window, itemHeight_);
}

// --- TComboBox ---

TComboBox::TComboBox(TForm* parent) : TCustomItemList(parent, NewState(this, parent, ControlKind::ComboBox), 16) {
  // Width stays as created; the 0 is replaced by the height SetBounds works out.
  SetBounds(0, 0, Width(), 0);
}

int TComboBox::ItemIndex() const { return win32::Selection(StateOf(this)->window); }

void TComboBox::SetItemIndex(int index) {
  win32::Select(StateOf(this)->window, index >= 0 && index < Count() ? index : -1);
}

int TComboBox::DropDownWidth() const { return std::max(Width(), win32::DroppedWidth(StateOf(this)->window)); }

void TComboBox::SetDropDownWidth(int width) { win32::SetDroppedWidth(StateOf(this)->window, width); }

void TComboBox::ItemsChanged() { win32::SetItems(StateOf(this)->window, items_); }

void TComboBox::ItemHeightChanged() {
  StateOf(this)->itemHeight = itemHeight_;
  win32::SetItemHeight(StateOf(this)->window, itemHeight_);
  // After the new item height, because the window's height is derived from it: going from 16 to 20
  // raises the list's part from 130 to 162.
  SetBounds(Left(), Top(), Width(), 0);
}

// --- TCheckBox ---

TCheckBox::TCheckBox(TForm* parent) : TControl(parent, NewState(this, parent, ControlKind::CheckBox)) {
  // Text 15 high gives 19, while text 12 high is held at the least height, 17.
  SetBounds(0, 0, 100, std::max(17, TextHeight(Font()) + 4));
}

void TCheckBox::SetCaption(const std::string& caption) { TControl::SetCaption(caption); }

bool TCheckBox::Checked() const { return win32::IsChecked(StateOf(this)->window); }

void TCheckBox::SetChecked(bool checked) { win32::SetChecked(StateOf(this)->window, checked); }

void TCheckBox::Click() {
  if (!Enabled()) return;
  // Toggled before Pressed, so OnClick already sees the new state.
  SetChecked(!Checked());
  StateOf(this)->Pressed();
}

// --- TScrollBar ---

TScrollBar::TScrollBar(TForm* parent) : TControl(parent, NewState(this, parent, ControlKind::ScrollBar)) {
  win32::SetScrollRange(StateOf(this)->window, 0, 100);
}

int TScrollBar::Min() const { return win32::ScrollStateOf(StateOf(this)->window).Min; }
int TScrollBar::Max() const { return win32::ScrollStateOf(StateOf(this)->window).Max; }

void TScrollBar::SetRange(int min, int max) {
  NativeWindow bar = StateOf(this)->window;
  // Read before the range changes, then fitted into the new one: position 80 with a range of 0 to
  // 50 ends at 50. A max below min is raised to min.
  const int position = Position();
  win32::SetScrollRange(bar, min, std::max(min, max));
  win32::SetScrollPosition(bar, std::clamp(position, min, std::max(min, max)));
}

int TScrollBar::Position() const { return win32::ScrollStateOf(StateOf(this)->window).Position; }

void TScrollBar::SetPosition(int position) {
  win32::SetScrollPosition(StateOf(this)->window, std::clamp(position, Min(), Max()));
}

int TScrollBar::SmallChange() const { return StateOf(this)->smallChange; }
// A step of 0 would leave the arrows dead and a negative one would reverse them.
void TScrollBar::SetSmallChange(int change) { StateOf(this)->smallChange = std::max(1, change); }
int TScrollBar::LargeChange() const { return StateOf(this)->largeChange; }
void TScrollBar::SetLargeChange(int change) { StateOf(this)->largeChange = std::max(1, change); }

// --- TButton ---

TButton::TButton(TForm* parent) : TControl(parent, NewState(this, parent, ControlKind::Button)), form_(parent) {}

TButton::~TButton() = default;

void TButton::SetCaption(const std::string& caption) { TControl::SetCaption(caption); }

void TButton::SetDefault(bool isDefault) {
  default_ = isDefault;
  win32::SetDefaultStyle(StateOf(this)->window, isDefault);
}

// Takes the same path as a press by the user, including ModalResult and closing the form.
void TButton::Click() {
  if (Enabled()) StateOf(this)->Pressed();
}
