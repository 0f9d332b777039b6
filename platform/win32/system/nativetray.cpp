#include "platform/win32/system/nativetray.h"

#include <windows.h>
#include <sddl.h>
#include <shellapi.h>

#include <algorithm>
#include <cwchar>

#include "platform/win32/system/devicepixels.h"
#include "platform/win32/system/widetext.h"

namespace win32 {

namespace {

HINSTANCE Instance() { return ::GetModuleHandleW(nullptr); }

HMENU M(NativeMenu menu) { return static_cast<HMENU>(menu); }

// Copies text into a field of size characters, zero-ended, cut where it
// does not fit but never between the halves of a surrogate pair.
void CopyCut(const std::wstring& text, wchar_t* field, std::size_t size) {
  std::size_t n = std::min(text.size(), size - 1);
  if (n > 0 && n < text.size() && text[n - 1] >= 0xD800 && text[n - 1] < 0xDC00) --n;
  std::wmemcpy(field, text.data(), n);
  field[n] = L'\0';
}

LRESULT CALLBACK TrayProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  std::intptr_t result = 0;
  if (RunMessageFilters(wnd, msg, wParam, lParam, result)) return LRESULT(result);
  return ::DefWindowProcW(wnd, msg, wParam, lParam);
}

}  // namespace

// --- Menus.
NativeMenu SystemMenuOf(NativeWindow window) {
  return window ? ::GetSystemMenu(static_cast<HWND>(window), FALSE) : nullptr;
}

NativeMenu NewPopupMenu() { return ::CreatePopupMenu(); }

void DestroyNativeMenu(NativeMenu menu) {
  if (menu) ::DestroyMenu(M(menu));
}

bool AppendEntry(NativeMenu menu, std::uint32_t flags, std::uintptr_t id, const std::string& text) {
  if (!::IsMenu(M(menu))) return false;
  const std::wstring caption = Wide(text);
  return ::AppendMenuW(M(menu), flags, UINT_PTR(id), (flags & MF_SEPARATOR) ? nullptr : caption.c_str()) != FALSE;
}

bool RemoveEntry(NativeMenu menu, std::uint32_t item, std::uint32_t flags) {
  return ::IsMenu(M(menu)) && ::RemoveMenu(M(menu), item, flags) != FALSE;
}

std::uint32_t EntryId(NativeMenu menu, int position) {
  if (!::IsMenu(M(menu)) || position < 0 || position >= ::GetMenuItemCount(M(menu))) return 0xFFFFFFFF;
  return std::uint32_t(::GetMenuItemID(M(menu), position));
}

int EntryCount(NativeMenu menu) { return ::IsMenu(M(menu)) ? ::GetMenuItemCount(M(menu)) : -1; }

int EnableEntry(NativeMenu menu, std::uint32_t item, std::uint32_t flags) {
  if (!::IsMenu(M(menu))) return -1;
  return int(::EnableMenuItem(M(menu), item, flags));
}

int CheckEntry(NativeMenu menu, std::uint32_t item, std::uint32_t flags) {
  if (!::IsMenu(M(menu))) return -1;
  return int(::CheckMenuItem(M(menu), item, flags));
}

std::vector<NativeMenuEntry> Entries(NativeMenu menu) {
  std::vector<NativeMenuEntry> entries;
  if (!::IsMenu(M(menu))) return entries;
  const int count = ::GetMenuItemCount(M(menu));
  for (int i = 0; i < count; ++i) {
    NativeMenuEntry entry;
    UINT state = ::GetMenuState(M(menu), UINT(i), MF_BYPOSITION);
    // A submenu's entry counts its entries in the high byte.
    if (state & MF_POPUP) {
      state &= 0xFF;
      entry.Submenu = ::GetSubMenu(M(menu), i);
    }
    entry.Id = std::uint32_t(::GetMenuItemID(M(menu), i));
    entry.Separator = (state & MF_SEPARATOR) != 0;
    entry.Grayed = (state & MF_GRAYED) != 0;
    entry.Disabled = (state & MF_DISABLED) != 0;
    entry.Checked = (state & MF_CHECKED) != 0;
    if (!entry.Separator) {
      const int length = ::GetMenuStringW(M(menu), UINT(i), nullptr, 0, MF_BYPOSITION);
      std::wstring text(std::size_t(length > 0 ? length + 1 : 1), L'\0');
      if (length > 0) ::GetMenuStringW(M(menu), UINT(i), text.data(), length + 1, MF_BYPOSITION);
      entry.Text = Utf8(text.c_str());
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

long long TrackMenu(NativeMenu menu, std::uint32_t flags, int x, int y) {
  HWND owner = static_cast<HWND>(TrayWindow());
  if (!owner || !::IsMenu(M(menu))) return -1;
  // A copy is shown: the system greys a window's system menu by the
  // owner's styles when it opens, and the program's own states must stand.
  HMENU shown = ::CreatePopupMenu();
  if (!shown) return -1;
  for (const NativeMenuEntry& entry : Entries(menu)) {
    UINT entryFlags = entry.Separator ? MF_SEPARATOR : MF_STRING;
    if (entry.Grayed) entryFlags |= MF_GRAYED;
    if (entry.Disabled) entryFlags |= MF_DISABLED;
    if (entry.Checked) entryFlags |= MF_CHECKED;
    // Submenus are the program's own, not greyed by the system: they are
    // shown as they are, and taken out again before the copy goes.
    const UINT_PTR id = entry.Submenu ? reinterpret_cast<UINT_PTR>(entry.Submenu) : entry.Id;
    if (entry.Submenu) entryFlags |= MF_POPUP;
    const std::wstring text = Wide(entry.Text);
    ::AppendMenuW(shown, entryFlags, id, entry.Separator ? nullptr : text.c_str());
  }
  // A menu of a window that is not in the foreground would stay open when
  // the user clicks elsewhere; the WM_NULL after it lets the next one open.
  ::SetForegroundWindow(owner);
  // The chosen entry comes back here and the owner hears nothing of the
  // menu.
  const UINT chosen = UINT(::TrackPopupMenu(shown, flags | TPM_RETURNCMD | TPM_NONOTIFY, ToDevice(x), ToDevice(y), 0, owner,
                                         nullptr));
  ::PostMessageW(owner, WM_NULL, 0, 0);
  for (int i = ::GetMenuItemCount(shown) - 1; i >= 0; --i)
    if (::GetSubMenu(shown, i)) ::RemoveMenu(shown, UINT(i), MF_BYPOSITION);
  ::DestroyMenu(shown);
  return chosen;
}

// --- The tray window.
NativeWindow TrayWindow() {
  // Not a static's initialiser: the window's procedure asks for the window
  // while it is being made (the message filters), and a static's second
  // entry into its own initialiser waits for ever. Null until it is made.
  static HWND window = nullptr;
  static bool made = false;
  if (!made) {
    made = true;
    WNDCLASSW cls = {};
    cls.lpfnWndProc = TrayProc;
    cls.hInstance = Instance();
    cls.lpszClassName = L"TocsalTray";
    ::RegisterClassW(&cls);
    // Top-level, so that broadcasts reach it, and never shown.
    window = ::CreateWindowExW(WS_EX_TOOLWINDOW, cls.lpszClassName, L"Tocsal", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                               Instance(), nullptr);
  }
  return window;
}

unsigned TaskbarCreatedMessage() {
  static const UINT message = ::RegisterWindowMessageW(L"TaskbarCreated");
  return message;
}

// --- Icons.
NativeIcon MakeIcon(const std::uint8_t* rows, int width, int height, int stride, bool transparent,
                    std::uint32_t keyColourRef) {
  if (!rows || width <= 0 || height <= 0) return nullptr;
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC screen = ::GetDC(nullptr);
  HBITMAP colour = ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ::ReleaseDC(nullptr, screen);
  if (!colour) return nullptr;
  // The mask: 1 where the picture is see-through, in rows of whole words.
  const int maskStride = ((width + 15) / 16) * 2;
  std::vector<std::uint8_t> mask(std::size_t(maskStride) * std::size_t(height), 0);
  const std::uint8_t keyBlue = std::uint8_t(keyColourRef >> 16), keyGreen = std::uint8_t(keyColourRef >> 8),
                     keyRed = std::uint8_t(keyColourRef);
  auto* out = static_cast<std::uint32_t*>(bits);
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* p = rows + std::ptrdiff_t(y) * stride;
    for (int x = 0; x < width; ++x, p += 3) {
      const bool clear = transparent && p[0] == keyBlue && p[1] == keyGreen && p[2] == keyRed;
      out[std::size_t(y) * std::size_t(width) + std::size_t(x)] =
          clear ? 0u : (0xFF000000u | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[1]) << 8) | p[0]);
      if (clear) mask[std::size_t(y) * std::size_t(maskStride) + std::size_t(x / 8)] |= std::uint8_t(0x80 >> (x % 8));
    }
  }
  HBITMAP maskBitmap = ::CreateBitmap(width, height, 1, 1, mask.data());
  ICONINFO icon = {};
  icon.fIcon = TRUE;
  icon.hbmMask = maskBitmap;
  icon.hbmColor = colour;
  HICON made = maskBitmap ? ::CreateIconIndirect(&icon) : nullptr;
  ::DeleteObject(colour);
  if (maskBitmap) ::DeleteObject(maskBitmap);
  return made;
}

void DestroyNativeIcon(NativeIcon icon) {
  if (icon) ::DestroyIcon(static_cast<HICON>(icon));
}

bool NotifyIcon(std::uint32_t message, std::uint32_t id, std::uint32_t flags, NativeIcon icon,
                const std::string& tip) {
  HWND owner = static_cast<HWND>(TrayWindow());
  if (!owner) return false;
  // The first form of the record, which every version of the shell reads.
  NOTIFYICONDATAW data = {};
  data.cbSize = NOTIFYICONDATAW_V1_SIZE;
  data.hWnd = owner;
  data.uID = id;
  data.uFlags = flags;
  data.uCallbackMessage = NotifyCallbackMessage;
  data.hIcon = static_cast<HICON>(icon);
  CopyCut(Wide(tip), data.szTip, 64);
  return ::Shell_NotifyIconW(message, &data) != FALSE;
}

namespace {
std::vector<std::string> notices;
}  // namespace

bool NotifyIconNotice(std::uint32_t id, const std::string& title, const std::string& text, std::uint32_t flags) {
  HWND owner = static_cast<HWND>(TrayWindow());
  if (!owner) return false;
  // The second form of the record, the first with notices.
  NOTIFYICONDATAW data = {};
  data.cbSize = NOTIFYICONDATAW_V2_SIZE;
  data.hWnd = owner;
  data.uID = id;
  data.uFlags = NIF_INFO;
  CopyCut(Wide(text), data.szInfo, 256);
  CopyCut(Wide(title), data.szInfoTitle, 64);
  data.dwInfoFlags = flags;
  data.uTimeout = 15000;
  if (!::Shell_NotifyIconW(NIM_MODIFY, reinterpret_cast<NOTIFYICONDATAW*>(&data))) return false;
  notices.push_back(text);
  return true;
}

std::vector<std::string> NotifyIconNotices() { return notices; }

bool NotifyAreaPresent() { return ::FindWindowW(L"Shell_TrayWnd", nullptr) != nullptr; }

void SetClassIcon(NativeWindow window, NativeIcon icon) {
  if (!window || !icon) return;
  ::SetClassLongPtrW(static_cast<HWND>(window), GCLP_HICON, LONG_PTR(icon));
  ::SetClassLongPtrW(static_cast<HWND>(window), GCLP_HICONSM, LONG_PTR(icon));
  ::SendMessageW(static_cast<HWND>(window), WM_SETICON, ICON_BIG, LPARAM(icon));
  ::SendMessageW(static_cast<HWND>(window), WM_SETICON, ICON_SMALL, LPARAM(icon));
}

// --- A later start.
namespace {

const wchar_t* const ListenerClass = L"TocsalLaterStart";

UINT LaterStartMessage() {
  static const UINT message = ::RegisterWindowMessageW(L"org.example.Tocsal.LaterStart");
  return message;
}

LRESULT CALLBACK ListenerProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == LaterStartMessage() && msg != 0) {
    auto onStart = reinterpret_cast<void (*)()>(::GetWindowLongPtrW(wnd, GWLP_USERDATA));
    // Only a start of this user is heard.
    const std::string own = ProcessUser(::GetCurrentProcessId());
    if (onStart && !own.empty() && ProcessUser(std::uint32_t(wParam)) == own) onStart();
    return 0;
  }
  return ::DefWindowProcW(wnd, msg, wParam, lParam);
}

}  // namespace

bool ListenForStarts(const std::string& name, void (*onStart)()) {
  static const bool registered = [] {
    WNDCLASSW cls = {};
    cls.lpfnWndProc = ListenerProc;
    cls.hInstance = Instance();
    cls.lpszClassName = ListenerClass;
    return ::RegisterClassW(&cls) != 0;
  }();
  if (!registered || LaterStartMessage() == 0) return false;
  // Message-only: it needs no display, and only a search among such
  // windows by name finds it.
  HWND wnd = ::CreateWindowExW(0, ListenerClass, Wide(name).c_str(), 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, Instance(),
                               nullptr);
  if (!wnd) return false;
  ::SetWindowLongPtrW(wnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(onStart));
  return true;
}

bool AskListener(const std::string& name) {
  HWND wnd = ::FindWindowExW(HWND_MESSAGE, nullptr, ListenerClass, Wide(name).c_str());
  if (!wnd || LaterStartMessage() == 0) return false;
  DWORD process = 0;
  ::GetWindowThreadProcessId(wnd, &process);
  // A listener of another user learns nothing from us.
  const std::string own = ProcessUser(::GetCurrentProcessId());
  if (own.empty() || ProcessUser(process) != own) return false;
  // The running instance may then bring its clock to the front.
  ::AllowSetForegroundWindow(process);
  return ::PostMessageW(wnd, LaterStartMessage(), WPARAM(::GetCurrentProcessId()), 0) != FALSE;
}

std::string ProcessUser(std::uint32_t processId) {
  std::string user;
  HANDLE process = ::OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, processId);
  if (!process) return user;
  HANDLE token = nullptr;
  if (::OpenProcessToken(process, TOKEN_QUERY, &token)) {
    DWORD size = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<std::uint8_t> buffer(size ? size : 1);
    wchar_t* text = nullptr;
    if (size && ::GetTokenInformation(token, TokenUser, buffer.data(), size, &size) &&
        ::ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text)) {
      user = Utf8(text);
      ::LocalFree(text);
    }
    ::CloseHandle(token);
  }
  ::CloseHandle(process);
  return user;
}

std::uint32_t CurrentProcessId() { return ::GetCurrentProcessId(); }

// --- Console control events.
namespace {
bool (*consoleHandler)(unsigned) = nullptr;

BOOL WINAPI ConsoleControl(DWORD kind) { return consoleHandler && consoleHandler(kind) ? TRUE : FALSE; }
}  // namespace

void WatchConsoleControl(bool (*handler)(unsigned kind)) {
  consoleHandler = handler;
  static const bool installed = ::SetConsoleCtrlHandler(ConsoleControl, TRUE) != FALSE;
  (void)installed;
}

}  // namespace win32
