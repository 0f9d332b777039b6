/*
 * Plays MIDI files through MCI's sequencer and turns its notices into plain callbacks. A caller
 * opens a file for a device number, makes a notice window, and passes both to the play call, which
 * returns at once. The answer arrives later as a message to that window, so the thread that made
 * it must keep running a message loop.
 */
#include "platform/win32/nativemci.h"

#include <windows.h>
#include <mmsystem.h>

#include "platform/win32/native.h"
#include "platform/win32/widetext.h"

namespace win32 {

namespace {

LRESULT CALLBACK NoticeProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == MM_MCINOTIFY) {
    // The callback sits in the window's user data, which is still null for messages sent during
    // creation.
    auto onNotice = reinterpret_cast<MciNotice>(::GetWindowLongPtrW(wnd, GWLP_USERDATA));
    if (onNotice) onNotice(wnd, std::uint32_t(wParam), MciDevice(LOWORD(lParam)));
    return 0;
  }
  return ::DefWindowProcW(wnd, msg, wParam, lParam);
}

}  // namespace

NoticeWindow CreateNoticeWindow(MciNotice onNotice) {
  // The static's initialiser registers the class once, on the first call.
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
  // Without best-fit mapping, a character the code page lacks sets lost instead of turning into a
  // lookalike.
  const int n = ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, name.c_str(), int(name.size()), nullptr, 0,
                                      nullptr, &lost);
  if (!lost && n > 0 && n < OFS_MAXPATHNAME) return name;
  std::wstring shortName(MAX_PATH, L'\0');
  const DWORD length = ::GetShortPathNameW(name.c_str(), shortName.data(), MAX_PATH);
  // Zero means failure, and a length of MAX_PATH or more a buffer too small; the full name then
  // goes to the open call.
  if (length == 0 || length >= MAX_PATH) return name;
  shortName.resize(length);
  return shortName;
}

}  // namespace

std::uint32_t MciOpenSequencer(const std::string& file, MciDevice& device) {
  const std::wstring name = SequencerFileName(Wide(file));
  MCI_OPEN_PARMSW parms = {};
  parms.lpstrDeviceType = L"sequencer";
  parms.lpstrElementName = name.c_str();
  // Waits for the open to finish; device is written only on success.
  MCIERROR result = ::mciSendCommandW(0, MCI_OPEN, MCI_WAIT | MCI_OPEN_TYPE | MCI_OPEN_ELEMENT,
                                      reinterpret_cast<DWORD_PTR>(&parms));
  if (result == 0) device = parms.wDeviceID;
  return result;
}

std::uint32_t MciPlay(MciDevice device, NoticeWindow window, bool fromStart) {
  MCI_PLAY_PARMS parms = {};
  parms.dwCallback = reinterpret_cast<DWORD_PTR>(window);
  parms.dwFrom = 0;
  // With MCI_FROM and dwFrom 0 the file starts over; without it, play goes on from the current
  // position.
  DWORD flags = MCI_NOTIFY | (fromStart ? MCI_FROM : 0);
  return ::mciSendCommandW(MCIDEVICEID(device), MCI_PLAY, flags, reinterpret_cast<DWORD_PTR>(&parms));
}

std::uint32_t MciClose(MciDevice device) {
  MCI_GENERIC_PARMS parms = {};
  return ::mciSendCommandW(MCIDEVICEID(device), MCI_CLOSE, MCI_WAIT, reinterpret_cast<DWORD_PTR>(&parms));
}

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
    // Unsigned subtraction survives the tick count's wrap: from 0xFFFFFFF0 to 0x10 gives 32 ms.
    // With ms 0 the queue is emptied once and the call returns.
    const DWORD passed = ::GetTickCount() - start;
    if (passed >= ms) return;
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, ms - passed, QS_ALLINPUT);
  }
}

}  // namespace win32
