// The parts of the platform layer that Windows does not have yet: windows on
// screen, the tray, the window menu, dialog controls and MIDI sound. Each
// answers as a system without that service would, and says so once.
#include "platform/win32/unsupported.h"

#include <cstdio>
#include <algorithm>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include "platform/controls.h"
#include "platform/form.h"
#include "platform/instancechannel.h"
#include "platform/win32/gdi.h"
#include "platform/mididevice.h"
#include "platform/msgbox.h"
#include "platform/screencursor.h"
#include "platform/session.h"
#include "platform/signals.h"
#include "platform/sysmenu.h"
#include "platform/trayicon.h"
#include "platform/win32/winapi.h"
#include "platform/winconst.h"

void ReportUnsupported(const char* what) {
  static std::mutex lock;
  static std::set<std::string> told;
  std::lock_guard<std::mutex> hold(lock);
  if (told.insert(what).second) std::fprintf(stderr, "Tocsal: %s are not supported on Windows yet\n", what);
}

// --- Message boxes: the system's own.
int MessageBox(HWND owner, const std::string& text, const std::string& caption, std::uint32_t flags) {
  // Yes and Cancel is no pair of the system's: Yes and No, with No as Cancel.
  const bool yesCancel = (flags & 0xF) == MB_YESCANCEL;
  if (yesCancel) flags = (flags & ~0xFu) | MB_YESNO;
  int answer = win32::MessageBoxText(text, caption, flags);
  if (yesCancel && answer == IDNO) answer = IDCANCEL;
  return answer == 0 ? IDCANCEL : answer;
}

// --- The cursor over the whole screen.
namespace {
int screenCursor = crDefault;
}
void SetScreenCursor(int cursor) { screenCursor = cursor; }
int ScreenCursor() { return screenCursor; }

// --- Session end and termination signals: console control events and
// WM_QUERYENDSESSION come with the windows.
void InstallSessionEndHandlers(std::function<bool()> onQuery, std::function<bool()> onEnd) {}
void HoldTerminationSignals() {}
void ReleaseTerminationSignals() {}
void InstallTerminationSignals(std::function<void(int signal)> onSignal) {}

// --- The window menu.
HMENU GetSystemMenu(HWND wnd, bool revert) { return nullptr; }
bool AppendMenuA(HMENU menu, std::uint32_t flags, std::uintptr_t id, const std::string& text) { return false; }
bool RemoveMenu(HMENU menu, std::uint32_t item, std::uint32_t flags) { return false; }
std::uint32_t GetMenuItemID(HMENU menu, int position) { return NoMenuItem; }
int GetMenuItemCount(HMENU menu) { return -1; }
int EnableMenuItem(HMENU menu, std::uint32_t item, std::uint32_t flags) { return -1; }
int CheckMenuItem(HMENU menu, std::uint32_t item, std::uint32_t flags) { return -1; }
bool TrackPopupMenu(HMENU menu, std::uint32_t flags, int x, int y, HWND owner) {
  ReportUnsupported("menus");
  return false;
}
std::vector<TMenuEntry> MenuEntries(HMENU menu) { return {}; }

// --- The notification area.
bool Shell_NotifyIconA(std::uint32_t message, NOTIFYICONDATA* data) {
  ReportUnsupported("tray icons");
  return false;
}
bool NotifyIconAdded(HWND wnd, std::uint32_t id) { return false; }
std::string NotifyIconTip(HWND wnd, std::uint32_t id) { return std::string(); }
bool NotifyAreaAvailable() { return false; }
bool NotifyIconShown() { return false; }
void WatchNotifyArea(std::function<void()> changed) {}

// --- A later start asking the running instance to come into view: with the
// windows (a window message to the running instance's window).
bool ListenForLaterStarts(const std::string& key, std::function<void()> onStart) { return false; }
bool AskRunningInstanceToShow(const std::string& key) { return false; }
std::string LaterStartChannelName(const std::string& key) { return std::string(); }
void SetApplicationWindowIcon(const TBitmap& icon) {}

// --- The MIDI sequencer: no output device.
MCIERROR mciSendCommand(MCIDEVICEID device, std::uint32_t command, std::uint32_t flags, TMciOpenParms* parms) {
  ReportUnsupported("chimes");
  return command == MCI_OPEN ? MCIERR_HARDWARE : MCIERR_INVALID_DEVICE_ID;
}
MCIERROR mciSendCommand(MCIDEVICEID device, std::uint32_t command, std::uint32_t flags, TMciPlayParms* parms) {
  return MCIERR_INVALID_DEVICE_ID;
}
MCIERROR mciSendCommand(MCIDEVICEID device, std::uint32_t command, std::uint32_t flags, TMciGenericParms* parms) {
  return MCIERR_INVALID_DEVICE_ID;
}
bool MidiDeviceAudioOpen() { return false; }
bool MidiDevicePrepare() { return false; }
bool MidiDeviceSynthLoaded() { return false; }
void MidiDeviceShutdown() {}
void MidiDeviceSetSoundFontFolder(const std::string& folder) {}
void MidiDeviceSetSoundFontFile(const std::string& file) {}
std::string MidiDeviceLoadedSoundFont() { return std::string(); }
void MidiDeviceSetUserSoundFont(const std::string& file) {}
void MidiDeviceSetAudioDrivers(const std::vector<std::string>& drivers) {}
void MidiDeviceRenderToMemory(bool on) {}
void MidiDeviceRenderMs(int ms) { win32::PumpMessages(0); }
std::vector<std::int16_t> MidiDeviceTakeAudio() { return {}; }
int MidiDeviceSampleRate() { return 44100; }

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
