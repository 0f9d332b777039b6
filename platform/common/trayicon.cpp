// The icon table of trayicon.h, the same on both backends: which icons are
// added, under which window and identifier, their tips and the messages
// they send; each backend shows them (backend/trayarea.h).
#include "platform/trayicon.h"

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "platform/backend/trayarea.h"
#include "platform/winconst.h"

namespace {

struct Added {
  std::uint32_t areaId = 0;
  std::uint32_t callbackMessage = 0;
  std::string tip;
};

using Key = std::pair<HWND, std::uint32_t>;

// An icon whose window is gone can no longer be answered: it goes with the
// window, as the notification area would drop it on the next mouse move.
std::map<Key, Added>& Icons() {
  static std::map<Key, Added>* icons = [] {
    auto* made = new std::map<Key, Added>;
    AddWindowDestroyHook([made](HWND wnd) {
      for (auto it = made->begin(); it != made->end();) {
        if (it->first.first == wnd) {
          RemoveTrayAreaIcon(it->second.areaId);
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

std::string TextOf(const char* field, std::size_t size) { return std::string(field, strnlen(field, size - 1)); }

TrayAreaIcon Apply(Added& added, const NOTIFYICONDATA& data) {
  TrayAreaIcon icon;
  if (data.uFlags & NIF_MESSAGE) added.callbackMessage = data.uCallbackMessage;
  if (data.uFlags & NIF_TIP) {
    added.tip = TextOf(data.szTip, sizeof data.szTip);
    icon.tipChanged = true;
  }
  icon.tip = added.tip;
  if (data.uFlags & NIF_ICON) {
    icon.picture = data.hIcon.get();
    icon.pictureChanged = true;
  }
  return icon;
}

// The smallest number no icon has.
std::uint32_t FreeAreaId() {
  std::set<std::uint32_t> taken;
  for (const auto& [key, added] : Icons()) taken.insert(added.areaId);
  std::uint32_t id = 1;
  while (taken.count(id)) ++id;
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
      Added& added = icons[key];
      added.areaId = FreeAreaId();
      return AddTrayAreaIcon(added.areaId, Apply(added, *data));
    }
    case NIM_MODIFY: {
      if (it == icons.end()) return false;
      TrayAreaIcon icon = Apply(it->second, *data);
      if (data->uFlags & NIF_INFO) {
        icon.notice = true;
        icon.noticeTitle = TextOf(data->szInfoTitle, sizeof data->szInfoTitle);
        icon.noticeText = TextOf(data->szInfo, sizeof data->szInfo);
        icon.noticeFlags = data->dwInfoFlags;
      }
      return ChangeTrayAreaIcon(it->second.areaId, icon);
    }
    case NIM_DELETE:
      if (it == icons.end()) return false;
      RemoveTrayAreaIcon(it->second.areaId);
      icons.erase(it);
      return true;
    default:
      return false;
  }
}

void TrayAreaClicked(std::uint32_t id, std::intptr_t mouse) {
  for (const auto& [key, added] : Icons())
    if (added.areaId == id && added.callbackMessage != 0) PostMessage(key.first, added.callbackMessage, key.second, mouse);
}

bool NotifyIconAdded(HWND wnd, std::uint32_t id) { return Icons().count(Key{wnd, id}) != 0; }

std::string NotifyIconTip(HWND wnd, std::uint32_t id) {
  auto it = Icons().find(Key{wnd, id});
  return it == Icons().end() ? std::string() : it->second.tip;
}

bool NotifyIconShown() { return !Icons().empty() && NotifyAreaAvailable(); }
