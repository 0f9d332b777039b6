#pragma once
// The message numbers, commands and flags that the program speaks, with the
// values it has always used.
#include <cstdint>

constexpr std::uint32_t WM_CLOSE = 0x0010;
constexpr std::uint32_t WM_QUERYENDSESSION = 0x0011;
constexpr std::uint32_t WM_ENDSESSION = 0x0016;
constexpr std::uint32_t WM_ACTIVATEAPP = 0x001C;
constexpr std::uint32_t WM_COMMAND = 0x0111;
constexpr std::uint32_t WM_SYSCOMMAND = 0x0112;
constexpr std::uint32_t WM_MOUSEMOVE = 0x0200;
constexpr std::uint32_t WM_LBUTTONDOWN = 0x0201;
constexpr std::uint32_t WM_LBUTTONUP = 0x0202;
constexpr std::uint32_t WM_LBUTTONDBLCLK = 0x0203;
constexpr std::uint32_t WM_RBUTTONDOWN = 0x0204;
constexpr std::uint32_t WM_RBUTTONUP = 0x0205;
constexpr std::uint32_t WM_USER = 0x0400;
constexpr std::uint32_t MM_MCINOTIFY = 0x03B9;

constexpr std::uint32_t SC_MINIMIZE = 61472;
constexpr std::uint32_t SC_CLOSE = 61536;
constexpr std::uint32_t SC_RESTORE = 61728;

constexpr std::uint32_t MCI_OPEN = 0x0803;
constexpr std::uint32_t MCI_CLOSE = 0x0804;
constexpr std::uint32_t MCI_PLAY = 0x0806;
constexpr std::uint32_t MCI_NOTIFY = 0x0001;
constexpr std::uint32_t MCI_WAIT = 0x0002;
constexpr std::uint32_t MCI_OPEN_ELEMENT = 0x0200;
constexpr std::uint32_t MCI_NOTIFY_SUCCESSFUL = 1;
constexpr std::uint32_t MCI_NOTIFY_SUPERSEDED = 2;
constexpr std::uint32_t MCI_NOTIFY_ABORTED = 4;
constexpr std::uint32_t MCI_NOTIFY_FAILURE = 8;

constexpr std::uint32_t MF_STRING = 0x0000;
constexpr std::uint32_t MF_ENABLED = 0x0000;
constexpr std::uint32_t MF_UNCHECKED = 0x0000;
constexpr std::uint32_t MF_GRAYED = 0x0001;
constexpr std::uint32_t MF_DISABLED = 0x0002;
constexpr std::uint32_t MF_CHECKED = 0x0008;
constexpr std::uint32_t MF_POPUP = 0x0010;
constexpr std::uint32_t MF_BYCOMMAND = 0x0000;
constexpr std::uint32_t MF_SEPARATOR = 0x0800;
constexpr std::uint32_t MF_BYPOSITION = 0x0400;

constexpr std::uint32_t TPM_LEFTALIGN = 0x0000;
constexpr std::uint32_t TPM_RIGHTBUTTON = 0x0002;
constexpr std::uint32_t TPM_CENTERALIGN = 0x0004;
constexpr std::uint32_t TPM_RIGHTALIGN = 0x0008;

constexpr std::uint32_t NIM_ADD = 0;
constexpr std::uint32_t NIM_MODIFY = 1;
constexpr std::uint32_t NIM_DELETE = 2;
constexpr std::uint32_t NIF_MESSAGE = 1;
constexpr std::uint32_t NIF_ICON = 2;
constexpr std::uint32_t NIF_TIP = 4;
constexpr std::uint32_t NIF_INFO = 0x10;
constexpr std::uint32_t NIIF_WARNING = 2;

constexpr std::uint32_t MB_OK = 0x0000;
constexpr std::uint32_t MB_OKCANCEL = 0x0001;
constexpr std::uint32_t MB_YESNO = 0x0004;
constexpr std::uint32_t MB_YESNOCANCEL = 0x0003;
// Yes and Cancel, a pair the system's own values lack.
constexpr std::uint32_t MB_YESCANCEL = 0x0007;
constexpr std::uint32_t MB_ICONERROR = 0x0010;
constexpr std::uint32_t MB_ICONQUESTION = 0x0020;
constexpr std::uint32_t MB_ICONWARNING = 0x0030;
constexpr std::uint32_t MB_ICONINFORMATION = 0x0040;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOW = 5;

// Cursor identifiers.
constexpr int crDefault = 0;
constexpr int crDrag = -12;
constexpr int crNoDrop = -13;
constexpr int crAppStart = -19;
constexpr int crHandPoint = -21;
