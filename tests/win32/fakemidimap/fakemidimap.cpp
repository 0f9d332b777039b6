// A MIDI mapper for tests that sounds nothing and writes down every message
// it is given, each with the system's millisecond tick count, to the file
// the FAKEMIDIMAP_LOG environment variable names (nothing without it):
//   <ticks> open | close | reset | data <status> <data1> <data2> | longdata <bytes>
// Under Wine it stands in for the system's own mapper when it lies beside
// the test program and WINEDLLOVERRIDES=midimap=n is set; that makes the
// MCI sequencer play in real time and send its notices on a machine with no
// sound at all. With FAKEMIDIMAP_ONE_CLIENT set it takes one open at a time,
// as many a synthesizer does, and refuses (and writes down) another
// ("refused"). Test-only: never installed or packed.
#include <windows.h>
#include <mmsystem.h>
#include <mmddk.h>

#include <cstdarg>
#include <cstdio>

namespace {

CRITICAL_SECTION gate;
LONG clients = 0;

bool OneClient() { return GetEnvironmentVariableA("FAKEMIDIMAP_ONE_CLIENT", nullptr, 0) > 0; }

// The file is opened for each line, so that a test may remove it between
// its cases, and a line is written whole.
void Log(const char* format, ...) {
  const DWORD now = GetTickCount();
  char path[MAX_PATH];
  const DWORD length = GetEnvironmentVariableA("FAKEMIDIMAP_LOG", path, sizeof path);
  if (length == 0 || length >= sizeof path) return;
  char line[128];
  int used = std::snprintf(line, sizeof line, "%lu ", static_cast<unsigned long>(now));
  va_list args;
  va_start(args, format);
  std::vsnprintf(line + used, sizeof line - used, format, args);
  va_end(args);
  EnterCriticalSection(&gate);
  if (FILE* file = std::fopen(path, "a")) {
    std::fprintf(file, "%s\n", line);
    std::fclose(file);
  }
  LeaveCriticalSection(&gate);
}

}  // namespace

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) InitializeCriticalSection(&gate);
  if (reason == DLL_PROCESS_DETACH) DeleteCriticalSection(&gate);
  return TRUE;
}

extern "C" __declspec(dllexport) LRESULT CALLBACK DriverProc(DWORD_PTR, HDRVR, UINT message, LPARAM, LPARAM) {
  switch (message) {
    case DRV_LOAD:
    case DRV_FREE:
    case DRV_OPEN:
    case DRV_CLOSE:
    case DRV_ENABLE:
    case DRV_DISABLE:
      return 1;
    default:
      return 0;
  }
}

extern "C" __declspec(dllexport) DWORD WINAPI modMessage(UINT, UINT message, DWORD_PTR, DWORD_PTR first,
                                                         DWORD_PTR second) {
  switch (message) {
    case DRVM_INIT:
    case DRVM_EXIT:
    case DRVM_ENABLE:
    case DRVM_DISABLE:
      return MMSYSERR_NOERROR;
    case MODM_GETNUMDEVS:
      return 1;
    case MODM_GETDEVCAPS: {
      if (second < sizeof(MIDIOUTCAPSW)) return MMSYSERR_INVALPARAM;
      auto* caps = reinterpret_cast<MIDIOUTCAPSW*>(first);
      ZeroMemory(caps, sizeof *caps);
      caps->wMid = 0xFF;
      caps->wPid = 1;
      caps->vDriverVersion = 0x100;
      lstrcpyW(caps->szPname, L"Recording test synth");
      caps->wTechnology = MOD_SWSYNTH;
      caps->wVoices = 16;
      caps->wNotes = 16;
      caps->wChannelMask = 0xFFFF;
      return MMSYSERR_NOERROR;
    }
    case MODM_OPEN:
      if (InterlockedIncrement(&clients) > 1 && OneClient()) {
        InterlockedDecrement(&clients);
        Log("refused");
        return MMSYSERR_ALLOCATED;
      }
      Log("open");
      return MMSYSERR_NOERROR;
    case MODM_CLOSE:
      InterlockedDecrement(&clients);
      Log("close");
      return MMSYSERR_NOERROR;
    case MODM_DATA:
      Log("data %02x %02x %02x", unsigned(first & 0xFF), unsigned((first >> 8) & 0xFF), unsigned((first >> 16) & 0xFF));
      return MMSYSERR_NOERROR;
    case MODM_LONGDATA: {
      auto* header = reinterpret_cast<MIDIHDR*>(first);
      Log("longdata %lu", static_cast<unsigned long>(header->dwBufferLength));
      header->dwFlags = (header->dwFlags | MHDR_DONE) & ~MHDR_INQUEUE;
      return MMSYSERR_NOERROR;
    }
    case MODM_RESET:
      Log("reset");
      return MMSYSERR_NOERROR;
    default:
      // Preparing headers is winmm's own work.
      return MMSYSERR_NOTSUPPORTED;
  }
}
