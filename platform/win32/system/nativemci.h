#pragma once
// The system's MIDI sequencer through the multimedia control interface
// (mciSendCommandW), behind names of its own, for platform/win32/
// mididevice.cpp (see winapi.h for why no file includes both <windows.h>
// and a platform header). Results are the system's MCIERR_* codes, 0 for
// success. Main thread only: the notices of a play arrive at a message-only
// window of the thread that made it, through whatever loop that thread runs.
// Each sequence's own commands run on a thread of its own.
#include <cstdint>
#include <string>

namespace win32 {

using MciDevice = std::uint32_t;
using NoticeWindow = void*;  // the system's HWND

// Runs for every MM_MCINOTIFY that reaches window: the notice code
// (MCI_NOTIFY_*) and the device it is about.
using MciNotice = void (*)(NoticeWindow window, std::uint32_t code, MciDevice device);
NoticeWindow CreateNoticeWindow(MciNotice onNotice);
void DestroyNoticeWindow(NoticeWindow window);

// MCI_OPEN of file on the "sequencer" device type, waiting for the result.
std::uint32_t MciOpenSequencer(const std::string& file, MciDevice& device);
// MCI_PLAY with MCI_NOTIFY to window; fromStart adds MCI_FROM 0 (a play
// without it goes on from where the sequence is, its end once it has ended).
std::uint32_t MciPlay(MciDevice device, NoticeWindow window, bool fromStart);
// MCI_CLOSE without waiting: the device is gone for the caller at once, and
// the sound ends when the system has closed it (under Wine at the
// sequence's next event).
std::uint32_t MciClose(MciDevice device);
// Whether a close is still under way, and who is told on the main thread,
// through its loop, when one has ended.
bool MciClosing();
void OnMciClosed(void (*handler)());
// The system's text for an MCI error code.
std::string MciErrorText(std::uint32_t code);

// Whether the MIDI mapper, through which the sequencer plays, opens now (it
// is closed again at once). Where it does not, a sequence opens and plays
// without an error and no notice ever comes.
bool MidiMapperOpens();

// Dispatches the calling thread's messages as they come until ms
// milliseconds have passed.
void RunMessagesFor(std::uint32_t ms);

}  // namespace win32
