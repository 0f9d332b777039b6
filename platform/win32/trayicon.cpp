// Tray icons as notification-area icons of the backend's one tray window.
#include "platform/trayicon.h"

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <utility>

#include "platform/application.h"
#include "platform/bitmap.h"
#include "platform/form.h"
#include "platform/win32/native.h"
#include "platform/win32/system/nativetray.h"
#include "platform/winconst.h"

// Every icon of the program is an icon of the one tray window of the
// backend, under an identifier of its own; the table turns its callbacks
// back into the window and identifier that added it.
namespace {

struct Added {
  std::uint32_t nativeId = 0;
  std::uint32_t callbackMessage = 0;
  std::string tip;
  win32::NativeIcon icon = nullptr;
};

using Key = std::pair<HWND, std::uint32_t>;

std::map<Key, Added>& Icons();

std::function<void()>& AreaChanged() {
  static std::function<void()> changed;
  return changed;
}

win32::NativeIcon IconOf(const NOTIFYICONDATA& data) {
  const TBitmap* bitmap = data.hIcon.get();
  if (!bitmap || bitmap->Empty()) return nullptr;
  return win32::MakeIcon(bitmap->ScanLine(0), bitmap->Width(), bitmap->Height(), bitmap->RowBytes(),
                         bitmap->Transparent, std::uint32_t(bitmap->TransparentColor));
}

bool Show(std::uint32_t message, const Added& added) {
  return win32::NotifyIcon(message, added.nativeId, NIF_MESSAGE | NIF_TIP | (added.icon ? NIF_ICON : 0), added.icon,
                           added.tip);
}

void Remove(Added& added) {
  win32::NotifyIcon(NIM_DELETE, added.nativeId, 0, nullptr, std::string());
  win32::DestroyNativeIcon(added.icon);
  added.icon = nullptr;
}

// The tray window's callbacks, and the notification area's new start after
// the shell came back (its icons were lost with it).
bool TrayWindowMessages(win32::NativeWindow window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam,
                        std::intptr_t& result) {
  if (!window || window != win32::TrayWindow()) return false;
  if (message == win32::NotifyCallbackMessage) {
    for (const auto& [key, added] : Icons())
      if (added.nativeId == std::uint32_t(wParam) && added.callbackMessage != 0)
        PostMessage(key.first, added.callbackMessage, key.second, std::intptr_t(lParam & 0xFFFF));
    result = 0;
    return true;
  }
  if (message != 0 && message == win32::TaskbarCreatedMessage()) {
    for (const auto& [key, added] : Icons()) Show(NIM_ADD, added);
    if (AreaChanged()) {
      std::function<void()> changed = AreaChanged();
      changed();
    }
    result = 0;
    return true;
  }
  return false;
}

std::map<Key, Added>& Icons() {
  static std::map<Key, Added>* icons = [] {
    auto* made = new std::map<Key, Added>;
    win32::AddMessageFilter(TrayWindowMessages);
    // An icon whose window is gone can no longer be answered.
    AddWindowDestroyHook([made](HWND wnd) {
      for (auto it = made->begin(); it != made->end();) {
        if (it->first.first == wnd) {
          Remove(it->second);
          it = made->erase(it);
        } else {
          ++it;
        }
      }
    });
    return made;
  }();
  return *icons;
}

std::string TipOf(const NOTIFYICONDATA& data) {
  return std::string(data.szTip, strnlen(data.szTip, sizeof data.szTip - 1));
}

void Apply(Added& added, const NOTIFYICONDATA& data) {
  if (data.uFlags & NIF_MESSAGE) added.callbackMessage = data.uCallbackMessage;
  if (data.uFlags & NIF_ICON) {
    win32::DestroyNativeIcon(added.icon);
    added.icon = IconOf(data);
  }
  if (data.uFlags & NIF_TIP) added.tip = TipOf(data);
}

std::uint32_t FreeNativeId() {
  std::uint32_t id = 1;
  for (bool taken = true; taken; ++id) {
    taken = false;
    for (const auto& [key, added] : Icons())
      if (added.nativeId == id) taken = true;
    if (!taken) return id;
  }
  return id;
}

}  // namespace

bool Shell_NotifyIconA(std::uint32_t message, NOTIFYICONDATA* data) {
  if (!data || data->cbSize != NotifyIconDataSize) return false;
  auto& icons = Icons();
  Key key{data->hWnd, data->uID};
  auto it = icons.find(key);
  switch (message) {
    case NIM_ADD: {
      if (it != icons.end() || !IsWindow(data->hWnd)) return false;
      Added added;
      added.nativeId = FreeNativeId();
      Apply(added, *data);
      // Kept even when the shell refused it or has no notification area
      // now: the shell's next start ("TaskbarCreated") adds it again.
      Added& kept = icons.emplace(key, added).first->second;
      return Show(NIM_ADD, kept);
    }
    case NIM_MODIFY: {
      if (it == icons.end()) return false;
      Apply(it->second, *data);
      // An icon the shell has not got yet is added.
      const bool shown = Show(NIM_MODIFY, it->second) || Show(NIM_ADD, it->second);
      if (!(data->uFlags & NIF_INFO)) return shown;
      const auto text = [](const char* field, std::size_t size) { return std::string(field, strnlen(field, size - 1)); };
      return shown && win32::NotifyIconNotice(it->second.nativeId, text(data->szInfoTitle, sizeof data->szInfoTitle),
                                              text(data->szInfo, sizeof data->szInfo), data->dwInfoFlags);
    }
    case NIM_DELETE:
      if (it == icons.end()) return false;
      Remove(it->second);
      icons.erase(it);
      return true;
    default:
      return false;
  }
}

bool NotifyIconAdded(HWND wnd, std::uint32_t id) { return Icons().count(Key{wnd, id}) != 0; }

std::string NotifyIconTip(HWND wnd, std::uint32_t id) {
  auto it = Icons().find(Key{wnd, id});
  return it == Icons().end() ? std::string() : it->second.tip;
}

bool NotifyAreaAvailable() { return win32::NotifyAreaPresent(); }

bool NotifyIconShown() { return !Icons().empty() && NotifyAreaAvailable(); }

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
  made = win32::MakeIcon(icon.ScanLine(0), icon.Width(), icon.Height(), icon.RowBytes(), icon.Transparent,
                         std::uint32_t(icon.TransparentColor));
  win32::SetClassIcon(win32::NativeApplicationWindow(), made);
  if (TForm* form = Application()->MainForm) win32::SetClassIcon(win32::NativeWindowOf(form), made);
  win32::DestroyNativeIcon(previous);
}
