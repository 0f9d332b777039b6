// The notification area's icons as icons of the backend's one tray window
// (the icon table is common/trayicon.cpp's), each under its table number;
// the tray window's callbacks come back to the table as clicks.
#include "platform/trayicon.h"

#include <functional>
#include <map>
#include <string>
#include <utility>

#include "platform/application.h"
#include "platform/backend/trayarea.h"
#include "platform/bitmap.h"
#include "platform/form.h"
#include "platform/win32/native.h"
#include "platform/win32/system/nativetray.h"
#include "platform/winconst.h"

namespace {

struct Shown {
  std::string tip;
  win32::NativeIcon icon = nullptr;
};

std::map<std::uint32_t, Shown>& Icons();

std::function<void()>& AreaChanged() {
  static std::function<void()> changed;
  return changed;
}

win32::NativeIcon IconOf(const TBitmap* bitmap) {
  if (!bitmap || bitmap->Empty()) return nullptr;
  return win32::MakeIcon(bitmap->ScanLine(0), bitmap->Width(), bitmap->Height(), bitmap->RowBytes(),
                         bitmap->Transparent, std::uint32_t(bitmap->TransparentColor));
}

bool Show(std::uint32_t message, std::uint32_t id, const Shown& shown) {
  return win32::NotifyIcon(message, id, NIF_MESSAGE | NIF_TIP | (shown.icon ? NIF_ICON : 0), shown.icon, shown.tip);
}

// The tray window's callbacks, and the notification area's new start after
// the shell came back (its icons were lost with it).
bool TrayWindowMessages(win32::NativeWindow window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam,
                        std::intptr_t& result) {
  if (!window || window != win32::TrayWindow()) return false;
  if (message == win32::NotifyCallbackMessage) {
    TrayAreaClicked(std::uint32_t(wParam), std::intptr_t(lParam & 0xFFFF));
    result = 0;
    return true;
  }
  if (message != 0 && message == win32::TaskbarCreatedMessage()) {
    for (const auto& [id, shown] : Icons()) Show(NIM_ADD, id, shown);
    if (AreaChanged()) {
      std::function<void()> changed = AreaChanged();
      changed();
    }
    result = 0;
    return true;
  }
  return false;
}

std::map<std::uint32_t, Shown>& Icons() {
  static std::map<std::uint32_t, Shown>* icons = [] {
    win32::AddMessageFilter(TrayWindowMessages);
    return new std::map<std::uint32_t, Shown>;
  }();
  return *icons;
}

void Apply(Shown& shown, const TrayAreaIcon& change) {
  if (change.pictureChanged) {
    win32::DestroyNativeIcon(shown.icon);
    shown.icon = IconOf(change.picture);
  }
  shown.tip = change.tip;
}

}  // namespace

// Kept even when the shell refused it or has no notification area now: the
// shell's next start ("TaskbarCreated") adds it again.
bool AddTrayAreaIcon(std::uint32_t id, const TrayAreaIcon& icon) {
  Shown& shown = Icons()[id];
  Apply(shown, icon);
  return Show(NIM_ADD, id, shown);
}

bool ChangeTrayAreaIcon(std::uint32_t id, const TrayAreaIcon& icon) {
  auto it = Icons().find(id);
  if (it == Icons().end()) return false;
  Apply(it->second, icon);
  // An icon the shell has not got yet is added.
  const bool shown = Show(NIM_MODIFY, id, it->second) || Show(NIM_ADD, id, it->second);
  if (!icon.notice) return shown;
  return shown && win32::NotifyIconNotice(id, icon.noticeTitle, icon.noticeText, icon.noticeFlags);
}

void RemoveTrayAreaIcon(std::uint32_t id) {
  auto it = Icons().find(id);
  if (it == Icons().end()) return;
  win32::NotifyIcon(NIM_DELETE, id, 0, nullptr, std::string());
  win32::DestroyNativeIcon(it->second.icon);
  Icons().erase(it);
}

bool NotifyAreaAvailable() { return win32::NotifyAreaPresent(); }

void WatchNotifyArea(std::function<void()> changed) {
  Icons();
  // The shell's new start is all that is heard: a notification area that
  // goes takes the taskbar with it, so nothing would show the clock's
  // taskbar entry meanwhile either.
  AreaChanged() = std::move(changed);
  win32::TrayWindow();
}

void SetApplicationWindowIcon(const TBitmap& icon) {
  if (icon.Empty()) return;
  static win32::NativeIcon made = nullptr;
  win32::NativeIcon previous = made;
  made = IconOf(&icon);
  win32::SetClassIcon(win32::NativeApplicationWindow(), made);
  if (TForm* form = Application()->MainForm) win32::SetClassIcon(win32::NativeWindowOf(form), made);
  win32::DestroyNativeIcon(previous);
}
