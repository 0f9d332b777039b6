#include "platform/win32/nativemci.h"

#include <windows.h>
#include <mmsystem.h>

#include "platform/win32/native.h"

namespace win32 {

namespace {

LRESULT CALLBACK NoticeProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == MM_MCINOTIFY) {
    auto onNotice = reinterpret_cast<MciNotice>(::GetWindowLongPtrA(wnd, GWLP_USERDATA));
    if (onNotice) onNotice(wnd, std::uint32_t(wParam), MciDevice(LOWORD(lParam)));
    return 0;
  }
  return ::DefWindowProcA(wnd, msg, wParam, lParam);
}

}  // namespace

NoticeWindow CreateNoticeWindow(MciNotice onNotice) {
  static const char* const className = [] {
    WNDCLASSA cls = {};
    cls.lpfnWndProc = NoticeProc;
    cls.hInstance = ::GetModuleHandleA(nullptr);
    cls.lpszClassName = "TocsalMciNotice";
    ::RegisterClassA(&cls);
    return cls.lpszClassName;
  }();
  HWND wnd = ::CreateWindowExA(0, className, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, ::GetModuleHandleA(nullptr),
                               nullptr);
  if (wnd) ::SetWindowLongPtrA(wnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(onNotice));
  return wnd;
}

void DestroyNoticeWindow(NoticeWindow window) {
  if (window) ::DestroyWindow(static_cast<HWND>(window));
}

std::uint32_t MciOpenSequencer(const std::string& file, MciDevice& device) {
  MCI_OPEN_PARMSA parms = {};
  parms.lpstrDeviceType = "sequencer";
  parms.lpstrElementName = file.c_str();
  MCIERROR result = ::mciSendCommandA(0, MCI_OPEN, MCI_WAIT | MCI_OPEN_TYPE | MCI_OPEN_ELEMENT,
                                      reinterpret_cast<DWORD_PTR>(&parms));
  if (result == 0) device = parms.wDeviceID;
  return result;
}

std::uint32_t MciPlay(MciDevice device, NoticeWindow window, bool fromStart) {
  MCI_PLAY_PARMS parms = {};
  parms.dwCallback = reinterpret_cast<DWORD_PTR>(window);
  parms.dwFrom = 0;
  DWORD flags = MCI_NOTIFY | (fromStart ? MCI_FROM : 0);
  return ::mciSendCommandA(MCIDEVICEID(device), MCI_PLAY, flags, reinterpret_cast<DWORD_PTR>(&parms));
}

std::uint32_t MciClose(MciDevice device) {
  MCI_GENERIC_PARMS parms = {};
  return ::mciSendCommandA(MCIDEVICEID(device), MCI_CLOSE, MCI_WAIT, reinterpret_cast<DWORD_PTR>(&parms));
}

std::string MciErrorText(std::uint32_t code) {
  char text[256] = {};
  if (!::mciGetErrorStringA(code, text, sizeof text)) return "MCI error " + std::to_string(code);
  return text;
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
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (RunLoopFilters(&msg)) continue;
      ::TranslateMessage(&msg);
      ::DispatchMessageA(&msg);
    }
    const DWORD passed = ::GetTickCount() - start;
    if (passed >= ms) return;
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, ms - passed, QS_ALLINPUT);
  }
}

}  // namespace win32
