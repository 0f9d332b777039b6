#include "platform/win32/system/nativemci.h"

#include <windows.h>
#include <mmsystem.h>

#include <atomic>
#include <condition_variable>
#include <cwchar>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/win32/native.h"
#include "platform/win32/system/widetext.h"

namespace win32 {

namespace {

LRESULT CALLBACK NoticeProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == MM_MCINOTIFY) {
    auto onNotice = reinterpret_cast<MciNotice>(::GetWindowLongPtrW(wnd, GWLP_USERDATA));
    if (onNotice) onNotice(wnd, std::uint32_t(wParam), MciDevice(LOWORD(lParam)));
    return 0;
  }
  return ::DefWindowProcW(wnd, msg, wParam, lParam);
}

}  // namespace

NoticeWindow CreateNoticeWindow(MciNotice onNotice) {
  static const wchar_t* const className = [] {
    WNDCLASSW cls = {};
    cls.lpfnWndProc = NoticeProc;
    cls.hInstance = ::GetModuleHandleW(nullptr);
    cls.lpszClassName = L"TocsalMciNotice";
    ::RegisterClassW(&cls);
    return cls.lpszClassName;
  }();
  HWND wnd = ::CreateWindowExW(0, className, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, ::GetModuleHandleW(nullptr),
                               nullptr);
  if (wnd) ::SetWindowLongPtrW(wnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(onNotice));
  return wnd;
}

void DestroyNoticeWindow(NoticeWindow window) {
  if (window) ::DestroyWindow(static_cast<HWND>(window));
}

namespace {

// The sequencer reads its file through the multimedia file calls, which
// open it by its name in the system's code page, of at most 127
// characters: a name that does not pass so whole goes as its short form,
// whose letters every code page has.
std::wstring SequencerFileName(const std::wstring& name) {
  BOOL lost = FALSE;
  const int n = ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, name.c_str(), int(name.size()), nullptr, 0,
                                      nullptr, &lost);
  if (!lost && n > 0 && n < OFS_MAXPATHNAME) return name;
  std::wstring shortName(MAX_PATH, L'\0');
  const DWORD length = ::GetShortPathNameW(name.c_str(), shortName.data(), MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return name;
  shortName.resize(length);
  return shortName;
}

// Each sequence lives on a thread of its own: the system takes a device's
// commands only from the thread that opened it, and a close of a sounding
// sequence can wait for its next event (seconds, with bells ringing on)
// that the main thread must not wait for. The thread ends after the close.
struct Sequence {
  std::mutex lock;
  std::condition_variable woken;
  std::deque<std::function<void()>> work;
  bool last = false;
  MCIDEVICEID id = 0;
  std::wstring copy;  // the file the device reads, removed once it is closed

  void Post(std::function<void()> job, bool final) {
    std::lock_guard<std::mutex> hold(lock);
    work.push_back(std::move(job));
    last = last || final;
    woken.notify_one();
  }
  MCIERROR Call(const std::function<MCIERROR()>& job) {
    std::packaged_task<MCIERROR()> task(job);
    std::future<MCIERROR> result = task.get_future();
    Post([&task] { task(); }, false);
    return result.get();
  }
  static void Run(std::shared_ptr<Sequence> self) {
    for (;;) {
      std::unique_lock<std::mutex> hold(self->lock);
      self->woken.wait(hold, [&] { return !self->work.empty(); });
      std::function<void()> job = std::move(self->work.front());
      self->work.pop_front();
      const bool done = self->last && self->work.empty();
      hold.unlock();
      job();
      if (done) return;
    }
  }
};

std::map<MciDevice, std::shared_ptr<Sequence>>& Sequences() {
  static auto* sequences = new std::map<MciDevice, std::shared_ptr<Sequence>>;
  return *sequences;
}
MciDevice lastDevice = 0;
std::atomic<int> closing{0};

constexpr UINT ClosedMessage = WM_APP + 2;
void (*onClosed)() = nullptr;

LRESULT CALLBACK ClosedProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == ClosedMessage) {
    if (onClosed) onClosed();
    return 0;
  }
  return ::DefWindowProcW(wnd, msg, wParam, lParam);
}

// The main thread's window that hears of each close's end.
HWND ClosedWindow() {
  static HWND window = [] {
    WNDCLASSW cls = {};
    cls.lpfnWndProc = ClosedProc;
    cls.hInstance = ::GetModuleHandleW(nullptr);
    cls.lpszClassName = L"TocsalMciClosed";
    ::RegisterClassW(&cls);
    return ::CreateWindowExW(0, cls.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, cls.hInstance, nullptr);
  }();
  return window;
}

// The folder of the device's copies (below), with a "\\" at its end.
std::wstring CopyFolder() {
  wchar_t folder[MAX_PATH] = {};
  const DWORD n = ::GetTempPathW(MAX_PATH, folder);
  return n > 0 && n < MAX_PATH ? std::wstring(folder, n) : std::wstring();
}

// Copies a process left behind when it ended while a device was closing:
// those of processes that have ended.
void RemoveLeftCopies(const std::wstring& folder) {
  WIN32_FIND_DATAW found;
  HANDLE search = ::FindFirstFileW((folder + L"Tocsal-*-*.mid").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const DWORD process = DWORD(std::wcstoul(found.cFileName + 7, nullptr, 10));
    HANDLE alive = ::OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, process);
    if (alive) ::CloseHandle(alive);
    else if (::GetLastError() == ERROR_INVALID_PARAMETER) ::DeleteFileW((folder + found.cFileName).c_str());
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
}

// A copy of the file in the system's temporary folder for the device,
// which holds its file open until it is closed: the program may write the
// next part over its own file meanwhile. One of a few names of this
// process, the first that is free; empty when none could be made.
std::wstring CopyForDevice(const std::wstring& file) {
  const std::wstring folder = CopyFolder();
  if (folder.empty()) return std::wstring();
  static const bool cleaned = (RemoveLeftCopies(folder), true);
  (void)cleaned;
  const std::wstring base = folder + L"Tocsal-" + std::to_wstring(::GetCurrentProcessId()) + L"-";
  for (int n = 0; n < 8; ++n) {
    const std::wstring copy = base + std::to_wstring(n) + L".mid";
    // A copy still held by a device that is closing cannot be written over.
    if (::CopyFileW(file.c_str(), copy.c_str(), FALSE)) return copy;
  }
  return std::wstring();
}

void RemoveCopy(const std::wstring& copy) {
  if (!copy.empty()) ::DeleteFileW(copy.c_str());
}

}  // namespace

std::uint32_t MciOpenSequencer(const std::string& file, MciDevice& device) {
  auto sequence = std::make_shared<Sequence>();
  std::thread(Sequence::Run, sequence).detach();
  const std::wstring original = Wide(file);
  sequence->copy = CopyForDevice(original);
  const std::wstring name = SequencerFileName(sequence->copy.empty() ? original : sequence->copy);
  // A name of its own: by default the file's name is the device's, and
  // the same file may be opened again while it is still being closed.
  const std::wstring alias = L"tocsal" + std::to_wstring(lastDevice + 1);
  const MCIERROR result = sequence->Call([&] {
    MCI_OPEN_PARMSW parms = {};
    parms.lpstrDeviceType = L"sequencer";
    parms.lpstrElementName = name.c_str();
    parms.lpstrAlias = alias.c_str();
    const MCIERROR opened =
        ::mciSendCommandW(0, MCI_OPEN, MCI_WAIT | MCI_OPEN_TYPE | MCI_OPEN_ELEMENT | MCI_OPEN_ALIAS,
                          reinterpret_cast<DWORD_PTR>(&parms));
    if (opened == 0) sequence->id = parms.wDeviceID;
    return opened;
  });
  if (result != 0) {
    RemoveCopy(sequence->copy);
    sequence->Post([] {}, true);
    return result;
  }
  if (++lastDevice == 0) ++lastDevice;
  device = lastDevice;
  Sequences()[device] = sequence;
  return 0;
}

std::uint32_t MciPlay(MciDevice device, NoticeWindow window, bool fromStart) {
  auto it = Sequences().find(device);
  if (it == Sequences().end()) return MCIERR_INVALID_DEVICE_ID;
  Sequence& sequence = *it->second;
  return sequence.Call([&] {
    MCI_PLAY_PARMS parms = {};
    parms.dwCallback = reinterpret_cast<DWORD_PTR>(window);
    parms.dwFrom = 0;
    DWORD flags = MCI_NOTIFY | (fromStart ? MCI_FROM : 0);
    return ::mciSendCommandW(sequence.id, MCI_PLAY, flags, reinterpret_cast<DWORD_PTR>(&parms));
  });
}

std::uint32_t MciClose(MciDevice device) {
  auto it = Sequences().find(device);
  if (it == Sequences().end()) return MCIERR_INVALID_DEVICE_ID;
  std::shared_ptr<Sequence> sequence = it->second;
  Sequences().erase(it);
  HWND told = ClosedWindow();
  ++closing;
  sequence->Post(
      [id = sequence->id, copy = sequence->copy, told] {
        MCI_GENERIC_PARMS parms = {};
        ::mciSendCommandW(id, MCI_CLOSE, MCI_WAIT, reinterpret_cast<DWORD_PTR>(&parms));
        RemoveCopy(copy);
        --closing;
        if (told) ::PostMessageW(told, ClosedMessage, 0, 0);
      },
      true);
  return 0;
}

bool MciClosing() { return closing > 0; }

void OnMciClosed(void (*handler)()) { onClosed = handler; }

std::string MciErrorText(std::uint32_t code) {
  wchar_t text[256] = {};
  if (!::mciGetErrorStringW(code, text, 256)) return "MCI error " + std::to_string(code);
  return Utf8(text);
}

bool MidiMapperOpens() {
  HMIDIOUT out = nullptr;
  if (::midiOutOpen(&out, MIDI_MAPPER, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR) return false;
  ::midiOutClose(out);
  return true;
}

void RunMessagesFor(std::uint32_t ms) {
  const DWORD start = ::GetTickCount();
  for (;;) {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (RunLoopFilters(&msg)) continue;
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    const DWORD passed = ::GetTickCount() - start;
    if (passed >= ms) return;
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, ms - passed, QS_ALLINPUT);
  }
}

}  // namespace win32
