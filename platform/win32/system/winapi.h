#pragma once
// The Win32 calls of the Windows backend, behind names of its own. The
// platform headers reuse Win32 names (HWND, RGB, WM_CLOSE, GetTickCount, ...)
// for the program's own model, so no file includes both: only the win32/*
// files without a platform header include <windows.h>, and the backend's
// other files speak to them through this header.
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace win32 {

// --- Time
std::uint32_t TickCount();
void SleepMs(std::uint32_t ms);
struct LocalTime {
  int Year, Month, Day, Hour, Minute, Second, Millisecond;
};
LocalTime LocalTimeNow();

// --- The screen.
struct ScreenPoint {
  int X, Y;
};
struct Size {
  int Width, Height;
};
Size ScreenSize();
ScreenPoint CursorPosition();
// MessageBoxW with the MB_* flags; the ID* of the button pressed.
int MessageBoxText(const std::string& text, const std::string& caption, std::uint32_t flags);

// --- Files. Paths are in the system's form ("\" separators), and they and
// every other text here are UTF-8.
struct FileData {
  bool Directory = false;
  bool ReadOnly = false;  // FILE_ATTRIBUTE_READONLY
  std::int64_t Size = 0;
  std::time_t LastWrite = 0;
};
bool GetFileData(const std::string& path, FileData& data);
bool SetReadOnlyAttribute(const std::string& path, bool readOnly);
bool SetLastWriteTime(const std::string& path, std::time_t when);
bool RemoveFile(const std::string& path);
bool MakeFolder(const std::string& path);
bool CopyFileOver(const std::string& source, const std::string& target);
// MoveFileEx with MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH.
bool MoveFileReplacing(const std::string& source, const std::string& target);
// Names of the plain files in folder (no folders, no "." or "..").
std::vector<std::string> FileNames(const std::string& folder);
// Same volume and file index.
bool SameFile(const std::string& first, const std::string& second);
// Whether an open of the file by someone else refuses our opening it for
// deletion (ERROR_SHARING_VIOLATION).
bool SharingViolation(const std::string& path);
// CSIDL_PROFILE: the user's profile folder.
constexpr int ProfileFolder = 0x0028;
std::string SpecialFolder(int csidl);
std::string WindowsDirectory();
std::string ModuleFileName();
bool ShellExecuteOpen(const std::string& target);
// A shortcut (.lnk) to target, written with IShellLinkW and IPersistFile;
// no description is set when it is empty.
bool CreateShortcut(const std::string& link, const std::string& target, const std::string& arguments,
                    const std::string& workingFolder, const std::string& description);
// The target of a shortcut; empty when it cannot be read.
std::string ShortcutTarget(const std::string& link);
// TerminateProcess of this process: nothing of it runs any more.
[[noreturn]] void TerminateNow(unsigned status);

// --- Open files. A handle is the system's, or null.
using Handle = void*;
enum class Access { Read, Write, ReadWrite };
enum class Disposition { OpenExisting, CreateAlways, OpenAlways };
enum class Share { None, Read, All };
struct OpenResult {
  Handle File = nullptr;
  bool Shared = false;  // refused because of another open's sharing mode
};
OpenResult OpenFile(const std::string& path, Access access, Disposition disposition, Share share);
std::int64_t ReadBytes(Handle file, void* buffer, std::int64_t count);
std::int64_t WriteBytes(Handle file, const void* buffer, std::int64_t count);
// origin 0, 1, 2: from the start, the position, the end. -1 on failure.
std::int64_t SeekFile(Handle file, std::int64_t offset, int origin);
bool SetFileSize(Handle file, std::int64_t size);
bool FlushFile(Handle file);
void CloseFile(Handle file);

// --- Events and waitable timers for a thread's sleeps: an auto-reset event
// stays set until one wait takes it; a timer set relative to now.
Handle CreateAutoEvent();
void SignalEvent(Handle event);
// Waits up to ms (0xFFFFFFFF: for ever) for the first of handles; its index,
// or -1 when the time ran out.
int WaitForFirst(const Handle* handles, int count, std::uint32_t ms);
Handle CreateAutoTimer();
void SetTimerIn(Handle timer, long long nanoseconds);
void CancelTimer(Handle timer);
void CloseSystemHandle(Handle handle);

// --- Message-only windows (HWND_MESSAGE): a receiver runs onMessage with the
// two values of every PostToReceiver, on the thread that made it, from
// whatever message loop that thread runs. PostToReceiver works from any
// thread; false when the message could not be queued.
using Receiver = void (*)(std::uintptr_t first, std::intptr_t second);
Handle CreateReceiver(Receiver onMessage);
bool PostToReceiver(Handle receiver, std::uintptr_t first, std::intptr_t second);
// Dispatches the calling thread's pending messages, waiting up to ms
// milliseconds for the first one.
void PumpMessages(std::uint32_t ms);

}  // namespace win32
