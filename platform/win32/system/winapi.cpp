/*
 * Wraps the system calls for time, screen, files, shell links, waits and messages behind plain
 * types, turning failures into false, an empty result, -1 or a null handle. Paths and texts pass
 * through Wide and Utf8 on their way, and screen measures become the program's units. OpenFile
 * yields the handle that the read, write, seek, size and flush functions work on, until CloseFile
 * ends it. A receiver is a hidden window bound to one callback: PostToReceiver queues two values
 * for it, and the callback runs once the thread that created it dispatches messages, as
 * PumpMessages does.
 */
#include "platform/win32/native.h"
#include "platform/win32/system/devicepixels.h"
#include "platform/win32/system/widetext.h"
#include "platform/win32/system/winapi.h"

#include <algorithm>

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <shellapi.h>
#include <shobjidl.h>

namespace win32 {

namespace {

// The subtracted count is where Unix time begins, so 116444736010000000 gives 1; fractions of a
// second are dropped.
std::time_t UnixTime(const FILETIME& time) {
  ULARGE_INTEGER t;
  t.LowPart = time.dwLowDateTime;
  t.HighPart = time.dwHighDateTime;
  // 100 ns steps since 1601.
  return std::time_t((t.QuadPart - 116444736000000000ULL) / 10000000ULL);
}

// COM for the calls of one shell object; CoInitialize is counted, so this
// is harmless on a thread where COM runs already.
struct ComScope {
  HRESULT result = CoInitialize(nullptr);
  ~ComScope() {
    // S_FALSE, the answer where COM already runs, counts as success and needs its CoUninitialize
    // too. A failed call added no count, so it must not take one away.
    if (SUCCEEDED(result)) CoUninitialize();
  }
};

// A path of the system's from a fixed buffer the call filled: n characters,
// empty when it did not fit.
std::string PathFrom(const wchar_t* path, DWORD n, DWORD size) {
  // A system call reports a path that did not fit by returning size or more: with 260, a result of
  // 259 characters is the longest accepted.
  return n > 0 && n < size ? Utf8(std::wstring(path, n)) : std::string();
}

// Numbers from WM_APP up are left to programs, so no system message arrives under this one.
constexpr UINT ReceiverMessage = WM_APP + 1;

LRESULT CALLBACK ReceiverProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == ReceiverMessage) {
    // CreateReceiver keeps the callback itself in the window's user data, so one window procedure
    // serves receivers with different callbacks.
    auto onMessage = reinterpret_cast<Receiver>(::GetWindowLongPtrW(wnd, GWLP_USERDATA));
    if (onMessage) onMessage(std::uintptr_t(wParam), std::intptr_t(lParam));
    return 0;
  }
  return ::DefWindowProcW(wnd, msg, wParam, lParam);
}

}  // namespace

// Wraps to zero after about 49.7 days; an unsigned difference of two counts stays right across the
// wrap.
std::uint32_t TickCount() { return ::GetTickCount(); }

void SleepMs(std::uint32_t ms) { ::Sleep(ms); }

LocalTime LocalTimeNow() {
  SYSTEMTIME t;
  ::GetLocalTime(&t);
  return LocalTime{t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds};
}

// These metrics measure the primary monitor only.
Size ScreenSize() { return Size{ToUnits(::GetSystemMetrics(SM_CXSCREEN)), ToUnits(::GetSystemMetrics(SM_CYSCREEN))}; }

ScreenPoint CursorPosition() {
  // Starts at zero so that a failed call still gives a defined point.
  POINT p = {0, 0};
  ::GetCursorPos(&p);
  return ScreenPoint{PixelToUnit(p.x), PixelToUnit(p.y)};
}

int MessageBoxText(const std::string& text, const std::string& caption, std::uint32_t flags) {
  // With no owner window to disable, MB_TASKMODAL disables the top-level windows of this thread
  // while the box is open.
  return ::MessageBoxW(nullptr, Wide(text).c_str(), Wide(caption).c_str(), flags | MB_TASKMODAL);
}

bool GetFileData(const std::string& path, FileData& data) {
  WIN32_FILE_ATTRIBUTE_DATA a;
  // Folders succeed here too, told apart by Directory; on failure data is left untouched.
  if (!::GetFileAttributesExW(Wide(path).c_str(), GetFileExInfoStandard, &a)) return false;
  data.Directory = (a.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  data.ReadOnly = (a.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
  // The size comes in two halves: high 1 and low 5 give 4294967301.
  data.Size = (std::int64_t(a.nFileSizeHigh) << 32) | a.nFileSizeLow;
  data.LastWrite = UnixTime(a.ftLastWriteTime);
  return true;
}

bool SetReadOnlyAttribute(const std::string& path, bool readOnly) {
  const std::wstring name = Wide(path);
  DWORD attributes = ::GetFileAttributesW(name.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  // Only the read-only bit changes; the others, such as hidden or archive, are written back as
  // they were read.
  attributes = readOnly ? (attributes | FILE_ATTRIBUTE_READONLY) : (attributes & ~DWORD(FILE_ATTRIBUTE_READONLY));
  // Clearing the bit of a file that had no other attribute leaves 0, and the system's value for no
  // attributes is NORMAL.
  if (attributes == 0) attributes = FILE_ATTRIBUTE_NORMAL;
  return ::SetFileAttributesW(name.c_str(), attributes) != 0;
}

bool SetLastWriteTime(const std::string& path, std::time_t when) {
  // Asks only for the right to change attributes, not the contents. The backup flag is what lets
  // CreateFileW open a folder as well.
  HANDLE h = ::CreateFileW(Wide(path).c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  ULARGE_INTEGER t;
  // The reverse of UnixTime: 1 becomes 116444736010000000.
  t.QuadPart = ULONGLONG(when) * 10000000ULL + 116444736000000000ULL;
  FILETIME time{t.LowPart, t.HighPart};
  // The two nulls leave the creation and last access times as they are.
  const bool ok = ::SetFileTime(h, nullptr, nullptr, &time) != 0;
  ::CloseHandle(h);
  return ok;
}

bool RemoveFile(const std::string& path) { return ::DeleteFileW(Wide(path).c_str()) != 0; }

// Makes one level only: false when the parent is missing or the folder exists already.
bool MakeFolder(const std::string& path) { return ::CreateDirectoryW(Wide(path).c_str(), nullptr) != 0; }

bool CopyFileOver(const std::string& source, const std::string& target) {
  // FALSE here means do not fail if the target exists, so it is overwritten.
  return ::CopyFileW(Wide(source).c_str(), Wide(target).c_str(), FALSE) != 0;
}

bool MoveFileReplacing(const std::string& source, const std::string& target) {
  // Without the flag that allows copying, moving a file to another volume fails. Write-through
  // holds the return until the move has reached the disk.
  const DWORD how = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
  return ::MoveFileExW(Wide(source).c_str(), Wide(target).c_str(), how) != 0;
}

std::vector<std::string> FileNames(const std::string& folder) {
  std::vector<std::string> names;
  std::string base = folder.empty() ? std::string(".") : folder;
  // Without the separator the pattern would search the parent: "C:\data" must become "C:\data\*",
  // not "C:\data*".
  if (base.back() != '\\' && base.back() != '/') base += '\\';
  WIN32_FIND_DATAW found;
  HANDLE search = ::FindFirstFileW(Wide(base + "*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    // Leaves out subfolders, and with them the "." and ".." entries. Names come without the
    // folder, in whatever order the file system gives.
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(Utf8(found.cFileName));
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  return names;
}

bool SameFile(const std::string& first, const std::string& second) {
  auto identity = [](const std::string& path, BY_HANDLE_FILE_INFORMATION& info) {
    // Access 0 is enough to read a file's identity and does not clash with another program's lock
    // on the contents.
    HANDLE h = ::CreateFileW(Wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    bool ok = ::GetFileInformationByHandle(h, &info) != 0;
    ::CloseHandle(h);
    return ok;
  };
  BY_HANDLE_FILE_INFORMATION a, b;
  if (!identity(first, a) || !identity(second, b)) return false;
  // A file index is unique only within its volume, hence the serial number too. Two hard links to
  // one file, or two spellings of its path, compare as the same.
  return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
}

bool SharingViolation(const std::string& path) {
  // Asks for the right to delete while sharing everything, so the open clashes with any holder
  // that does not share deletion. Nothing is deleted by it.
  HANDLE h = ::CreateFileW(Wide(path).c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h != INVALID_HANDLE_VALUE) {
    ::CloseHandle(h);
    return false;
  }
  // Other failures, such as a missing file or denied access, answer false.
  return ::GetLastError() == ERROR_SHARING_VIOLATION;
}

std::string SpecialFolder(int csidl) {
  LPITEMIDLIST list = nullptr;
  // The item list is allocated by the shell and owned here, so it is freed below whether or not
  // the path lookup works.
  if (FAILED(::SHGetSpecialFolderLocation(nullptr, csidl, &list)) || !list) return std::string();
  wchar_t path[MAX_PATH] = {};
  BOOL ok = ::SHGetPathFromIDListW(list, path);
  ::CoTaskMemFree(list);
  // A virtual folder has no path in the file system and gives an empty string.
  return ok ? Utf8(path) : std::string();
}

std::string WindowsDirectory() {
  wchar_t path[MAX_PATH] = {};
  return PathFrom(path, ::GetWindowsDirectoryW(path, MAX_PATH), MAX_PATH);
}

std::string ModuleFileName() {
  // Below a long user folder the program's path can pass MAX_PATH.
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
    if (n == 0) return std::string();
    // A result that fills the whole buffer means the path was cut, so only a smaller n is
    // accepted. Otherwise the buffer doubles, from 260 through 520 up to 33280, the last size
    // tried.
    if (n < path.size()) return PathFrom(path.data(), n, DWORD(path.size()));
    if (path.size() >= 32768) return std::string();
    path.resize(path.size() * 2);
  }
}

bool ShellExecuteOpen(const std::string& target) {
  // The returned handle is really a number: above 32 is success, anything lower an error code.
  return std::intptr_t(::ShellExecuteW(nullptr, L"open", Wide(target).c_str(), nullptr, nullptr, SW_SHOWNORMAL)) > 32;
}

bool CreateShortcut(const std::string& link, const std::string& target, const std::string& arguments,
                    const std::string& workingFolder, const std::string& description) {
  // Declared first so that it is destroyed last: the interfaces below must be released before COM
  // is closed.
  ComScope com;
  IShellLinkW* shellLink = nullptr;
  if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&shellLink))))
    return false;
  // The chain stops at the first setter that fails, and the link is then not saved. An empty
  // description is simply not set.
  bool ok = SUCCEEDED(shellLink->SetPath(Wide(target).c_str())) &&
            SUCCEEDED(shellLink->SetArguments(Wide(arguments).c_str())) &&
            SUCCEEDED(shellLink->SetWorkingDirectory(Wide(workingFolder).c_str())) &&
            (description.empty() || SUCCEEDED(shellLink->SetDescription(Wide(description).c_str())));
  IPersistFile* file = nullptr;
  if (ok && SUCCEEDED(shellLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
    // FALSE saves to the given name without making it the object's current file.
    ok = SUCCEEDED(file->Save(Wide(link).c_str(), FALSE));
    file->Release();
  } else {
    ok = false;
  }
  shellLink->Release();
  return ok;
}

std::string ShortcutTarget(const std::string& link) {
  ComScope com;
  IShellLinkW* shellLink = nullptr;
  if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&shellLink))))
    return std::string();
  std::string target;
  IPersistFile* file = nullptr;
  if (SUCCEEDED(shellLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
    wchar_t path[MAX_PATH] = {};
    if (SUCCEEDED(file->Load(Wide(link).c_str(), STGM_READ))) {
      // The item list first: the shell follows it, and it keeps every
      // letter, where the plain path may have gone through the code page.
      LPITEMIDLIST items = nullptr;
      // The raw path is the second choice and may still hold unexpanded environment variables. If
      // neither call works, target stays empty.
      if (SUCCEEDED(shellLink->GetIDList(&items)) && items && ::SHGetPathFromIDListW(items, path))
        target = Utf8(path);
      else if (SUCCEEDED(shellLink->GetPath(path, MAX_PATH, nullptr, SLGP_RAWPATH)))
        target = Utf8(path);
      ::CoTaskMemFree(items);
    }
    file->Release();
  }
  shellLink->Release();
  return target;
}

// Ends the process without running destructors or exit handlers, so buffered output must be
// flushed beforehand.
void TerminateNow(unsigned status) {
  ::TerminateProcess(::GetCurrentProcess(), status);
  // Keeps this thread from ever returning to the caller.
  for (;;) ::Sleep(INFINITE);
}

OpenResult OpenFile(const std::string& path, Access access, Disposition disposition, Share share) {
  DWORD desired = access == Access::Read ? GENERIC_READ : access == Access::Write ? GENERIC_WRITE
                                                                                   : GENERIC_READ | GENERIC_WRITE;
  // CREATE_ALWAYS empties an existing file, while OPEN_ALWAYS keeps its contents and creates only
  // a missing one.
  DWORD create = disposition == Disposition::OpenExisting ? OPEN_EXISTING
                 : disposition == Disposition::CreateAlways ? CREATE_ALWAYS
                                                            : OPEN_ALWAYS;
  // "No lock" leaves the file free to be written, renamed and deleted by
  // others, as an open without a lock does on Linux.
  DWORD sharing = share == Share::None ? 0
                  : share == Share::Read ? FILE_SHARE_READ
                                         : FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  HANDLE h = ::CreateFileW(Wide(path).c_str(), desired, sharing, nullptr, create, FILE_ATTRIBUTE_NORMAL, nullptr);
  // The flag lets the caller tell a file locked by another from other failures.
  if (h == INVALID_HANDLE_VALUE) return OpenResult{nullptr, ::GetLastError() == ERROR_SHARING_VIOLATION};
  return OpenResult{h, false};
}

std::int64_t ReadBytes(Handle file, void* buffer, std::int64_t count) {
  std::int64_t total = 0;
  while (total < count) {
    // One call takes a 32-bit count, so large requests go in pieces of at most 1 GiB: 2.5 GiB
    // takes three calls.
    DWORD piece = DWORD(std::min<std::int64_t>(count - total, 1 << 30));
    DWORD n = 0;
    // Zero bytes read means the end of the file; without this test the loop would never finish. A
    // failure ends it likewise, so a total below count can mean either.
    if (!::ReadFile(file, static_cast<char*>(buffer) + total, piece, &n, nullptr) || n == 0) break;
    total += n;
  }
  return total;
}

// Works in pieces as ReadBytes does; a result below count means that a write failed or made no
// progress.
std::int64_t WriteBytes(Handle file, const void* buffer, std::int64_t count) {
  std::int64_t total = 0;
  while (total < count) {
    DWORD piece = DWORD(std::min<std::int64_t>(count - total, 1 << 30));
    DWORD n = 0;
    if (!::WriteFile(file, static_cast<const char*>(buffer) + total, piece, &n, nullptr) || n == 0) break;
    total += n;
  }
  return total;
}

std::int64_t SeekFile(Handle file, std::int64_t offset, int origin) {
  LARGE_INTEGER distance, result;
  distance.QuadPart = offset;
  // 0, 1 and 2 match SEEK_SET, SEEK_CUR and SEEK_END; any other value also counts from the end.
  DWORD method = origin == 0 ? FILE_BEGIN : origin == 1 ? FILE_CURRENT : FILE_END;
  if (!::SetFilePointerEx(file, distance, &result, method)) return -1;
  return result.QuadPart;
}

bool SetFileSize(Handle file, std::int64_t size) {
  LARGE_INTEGER here, zero, target;
  zero.QuadPart = 0;
  target.QuadPart = size;
  // SetEndOfFile cuts or extends at the file pointer, so the pointer is moved there and the old
  // position kept for afterwards.
  if (!::SetFilePointerEx(file, zero, &here, FILE_CURRENT)) return false;
  bool ok = ::SetFilePointerEx(file, target, nullptr, FILE_BEGIN) && ::SetEndOfFile(file);
  // The position survives unless it now lies past the end: from 100, a new size of 40 leaves it at
  // 40, a size of 200 leaves it at 100.
  if (here.QuadPart > size) here.QuadPart = size;
  ::SetFilePointerEx(file, here, nullptr, FILE_BEGIN);
  return ok;
}

bool FlushFile(Handle file) { return ::FlushFileBuffers(file) != 0; }

void CloseFile(Handle file) {
  if (file) ::CloseHandle(file);
}

// Resets itself when a wait succeeds, so one signal releases one waiter; several signals before a
// wait count as one.
Handle CreateAutoEvent() { return ::CreateEventW(nullptr, FALSE, FALSE, nullptr); }

void SignalEvent(Handle event) { ::SetEvent(event); }

int WaitForFirst(const Handle* handles, int count, std::uint32_t ms) {
  // Waits for any one handle, and the lowest index wins when several are signalled. A timeout and
  // a failure both give -1; the system accepts at most 64 handles.
  DWORD result = ::WaitForMultipleObjects(DWORD(count), handles, FALSE, ms);
  if (result >= WAIT_OBJECT_0 && result < WAIT_OBJECT_0 + DWORD(count)) return int(result - WAIT_OBJECT_0);
  return -1;
}

Handle CreateAutoTimer() { return ::CreateWaitableTimerW(nullptr, FALSE, nullptr); }

// Fires once, since the period is 0, and setting it again replaces the earlier deadline. 250 ns
// becomes 2 steps, 50 ns becomes 1.
void SetTimerIn(Handle timer, long long nanoseconds) {
  LARGE_INTEGER due;
  // Negative: relative, in 100 ns steps; at least one step, so that a
  // deadline already past still fires.
  due.QuadPart = -std::max(1LL, nanoseconds / 100);
  ::SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE);
}

void CancelTimer(Handle timer) { ::CancelWaitableTimer(timer); }

void CloseSystemHandle(Handle handle) {
  if (handle) ::CloseHandle(handle);
}

Handle CreateReceiver(Receiver onMessage) {
  // A static local is initialised once, even with several threads calling, so the class is
  // registered a single time.
  static const wchar_t* const className = [] {
    WNDCLASSW cls = {};
    cls.lpfnWndProc = ReceiverProc;
    cls.hInstance = ::GetModuleHandleW(nullptr);
    cls.lpszClassName = L"TocsalReceiver";
    ::RegisterClassW(&cls);
    return cls.lpszClassName;
  }();
  // HWND_MESSAGE makes a message-only window: never shown, and left out of broadcasts.
  HWND wnd = ::CreateWindowExW(0, className, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, ::GetModuleHandleW(nullptr),
                               nullptr);
  if (wnd) ::SetWindowLongPtrW(wnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(onMessage));
  return wnd;
}

bool PostToReceiver(Handle receiver, std::uintptr_t first, std::intptr_t second) {
  // Returns without waiting for the callback, so anything the two values point to must live until
  // it has run. False for a null receiver or when the post fails.
  return receiver && ::PostMessageW(static_cast<HWND>(receiver), ReceiverMessage, WPARAM(first), LPARAM(second));
}

void PumpMessages(std::uint32_t ms) {
  // Returns as soon as input arrives, or after ms at the latest; with 0 only the messages already
  // waiting are handled.
  if (ms > 0) ::MsgWaitForMultipleObjects(0, nullptr, FALSE, ms, QS_ALLINPUT);
  MSG msg;
  // Takes the messages of all this thread's windows, not only of receivers, so any of their
  // handlers may run inside this call.
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    // A message that a filter claims is neither translated nor dispatched.
    if (RunLoopFilters(&msg)) continue;
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
}

}  // namespace win32
