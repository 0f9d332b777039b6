// The menus of sysmenu.h as QMenus; TrackPopupMenu runs QMenu::exec.
#include "platform/sysmenu.h"

#include <QAction>
#include <QMenu>
#include <map>
#include <memory>
#include <set>

#include "platform/winconst.h"

// Keeps each menu as a plain list of entries and turns it into a QMenu only while it is tracked.
// Two tables own the lists: one by window, filled on the first GetSystemMenu and emptied as
// windows are destroyed, and one for popups, which live from CreatePopupMenu to DestroyMenu. An
// HMENU is the bare address of such a list, so a handle is looked up in both tables before it is
// followed. What the user picks comes back as a WM_COMMAND posted to the owner.
class TMenuModel {
 public:
  std::vector<TMenuEntry> entries;
};

namespace {

// The map is made once and never deleted, so the pointer the destroy hook captured stays good
// until the process ends.
std::map<HWND, std::unique_ptr<TMenuModel>>& MenusByWindow() {
  static std::map<HWND, std::unique_ptr<TMenuModel>>* menus = [] {
    auto* made = new std::map<HWND, std::unique_ptr<TMenuModel>>;
    AddWindowDestroyHook([made](HWND wnd) { made->erase(wnd); });
    return made;
  }();
  return *menus;
}

// The menus of no window, by themselves.
std::map<HMENU, std::unique_ptr<TMenuModel>>& PopupMenus() {
  static auto* menus = new std::map<HMENU, std::unique_ptr<TMenuModel>>;
  return *menus;
}

// Compares addresses only and never follows menu, so a handle already destroyed may be asked about
// too.
bool IsMenu(HMENU menu) {
  if (!menu) return false;
  for (const auto& [wnd, owned] : MenusByWindow())
    if (owned.get() == menu) return true;
  return PopupMenus().count(menu) != 0;
}

// Fills popup with the entries of menu, submenus as submenus of their own.
void FillPopup(QMenu& popup, const TMenuModel& menu, int depth) {
  for (const TMenuEntry& entry : menu.entries) {
    if (entry.Separator) {
      popup.addSeparator();
      continue;
    }
    QAction* action = nullptr;
    // A menu that leads back to itself is shown once.
    if (entry.Submenu && IsMenu(entry.Submenu) && depth < 8) {
      QMenu* sub = popup.addMenu(QString::fromStdString(entry.Text));
      // Depth bounds the recursion: the top menu is depth 0, and an entry met at depth 8 becomes a
      // plain action instead of another submenu.
      FillPopup(*sub, *entry.Submenu, depth + 1);
      action = sub->menuAction();
    } else {
      action = popup.addAction(QString::fromStdString(entry.Text));
      // TrackPopupMenu reads the command back from this data.
      action->setData(QVariant::fromValue(entry.Id));
    }
    action->setEnabled(!entry.Grayed && !entry.Disabled);
    if (entry.Checked) {
      action->setCheckable(true);
      action->setChecked(true);
    }
  }
}

void FillPlain(TMenuModel& menu) {
  menu.entries = {
      {SC_RESTORE, "Restore"},
      {SC_MINIMIZE, "Minimize"},
      {0, "", true},
      {SC_CLOSE, "Close    Alt+F4"},
  };
}

// The index addressed by item under flags, or -1.
int Find(HMENU menu, std::uint32_t item, std::uint32_t flags) {
  if (!IsMenu(menu)) return -1;
  const auto& entries = menu->entries;
  // With four entries, position 3 gives 3 and position 4 gives -1. Without MF_BYPOSITION the first
  // entry with the Id wins; submenus are not searched.
  if (flags & MF_BYPOSITION) return item < entries.size() ? int(item) : -1;
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (entries[i].Id == item) return int(i);
  return -1;
}

}  // namespace

HMENU GetSystemMenu(HWND wnd, bool revert) {
  auto& menus = MenusByWindow();
  if (!IsWindow(wnd)) return nullptr;
  // Makes an empty slot for a new window, hence the IsWindow test before it: the destroy hook
  // would not come again for a window already gone.
  auto& menu = menus[wnd];
  if (!menu) {
    menu = std::make_unique<TMenuModel>();
    FillPlain(*menu);
  }
  if (revert) {
    // Refilled in place, so handles given out earlier stay valid.
    FillPlain(*menu);
    return nullptr;
  }
  return menu.get();
}

HMENU CreatePopupMenu() {
  auto made = std::make_unique<TMenuModel>();
  // Taken before the move, which leaves made empty.
  HMENU menu = made.get();
  PopupMenus()[menu] = std::move(made);
  return menu;
}

// A window's own menu is not in this table and gives false. Entries elsewhere that name the freed
// menu stay, and FillPopup tests them again with IsMenu.
bool DestroyMenu(HMENU menu) { return PopupMenus().erase(menu) != 0; }

bool AppendMenuA(HMENU menu, std::uint32_t flags, std::uintptr_t id, const std::string& text) {
  if (!IsMenu(menu)) return false;
  TMenuEntry entry;
  entry.Id = std::uint32_t(id);
  if (flags & MF_POPUP) {
    // Under MF_POPUP the id is the submenu's handle. The entry only refers to that menu;
    // PopupMenus or MenusByWindow goes on owning it.
    entry.Submenu = reinterpret_cast<HMENU>(id);
    if (!IsMenu(entry.Submenu)) return false;
    entry.Id = NoMenuItem;
  }
  entry.Separator = (flags & MF_SEPARATOR) != 0;
  if (!entry.Separator) entry.Text = text;
  entry.Grayed = (flags & MF_GRAYED) != 0;
  entry.Disabled = (flags & MF_DISABLED) != 0;
  entry.Checked = (flags & MF_CHECKED) != 0;
  menu->entries.push_back(std::move(entry));
  return true;
}

bool RemoveMenu(HMENU menu, std::uint32_t item, std::uint32_t flags) {
  int index = Find(menu, item, flags);
  if (index < 0) return false;
  menu->entries.erase(menu->entries.begin() + index);
  return true;
}

std::uint32_t GetMenuItemID(HMENU menu, int position) {
  if (position < 0) return NoMenuItem;
  int index = Find(menu, std::uint32_t(position), MF_BYPOSITION);
  return index < 0 ? NoMenuItem : menu->entries[std::size_t(index)].Id;
}

int GetMenuItemCount(HMENU menu) { return IsMenu(menu) ? int(menu->entries.size()) : -1; }

int EnableMenuItem(HMENU menu, std::uint32_t item, std::uint32_t flags) {
  int index = Find(menu, item, flags);
  if (index < 0) return -1;
  TMenuEntry& entry = menu->entries[std::size_t(index)];
  int previous = (entry.Grayed ? int(MF_GRAYED) : 0) | (entry.Disabled ? int(MF_DISABLED) : 0);
  // Both marks are set from this call alone, so flags with neither bit enable the entry.
  entry.Grayed = (flags & MF_GRAYED) != 0;
  entry.Disabled = (flags & MF_DISABLED) != 0;
  return previous;
}

int CheckMenuItem(HMENU menu, std::uint32_t item, std::uint32_t flags) {
  int index = Find(menu, item, flags);
  if (index < 0) return -1;
  TMenuEntry& entry = menu->entries[std::size_t(index)];
  int previous = entry.Checked ? int(MF_CHECKED) : int(MF_UNCHECKED);
  entry.Checked = (flags & MF_CHECKED) != 0;
  return previous;
}

bool TrackPopupMenu(HMENU menu, std::uint32_t flags, int x, int y, HWND owner) {
  if (!IsMenu(menu) || menu->entries.empty()) return false;
  // The popup works on a copy: a handler served during the nested loop may
  // rebuild the menu itself.
  QMenu popup;
  FillPopup(popup, *menu, 0);
  // The width is known only once the popup is filled. With x 500 and width 120, right alignment
  // starts at 380 and centring at 440.
  int width = popup.sizeHint().width();
  int left = x;
  if (flags & TPM_RIGHTALIGN) left = x - width;
  else if (flags & TPM_CENTERALIGN) left = x - width / 2;
  QAction* chosen = popup.exec(QPoint(left, y));
  // Posted, not called, so the owner handles the command after this function is done with the
  // popup. A dismissed popup posts nothing, yet the result is still true.
  if (chosen) PostMessage(owner, WM_COMMAND, chosen->data().toUInt(), 0);
  return true;
}

std::vector<TMenuEntry> MenuEntries(HMENU menu) {
  return IsMenu(menu) ? menu->entries : std::vector<TMenuEntry>{};
}
