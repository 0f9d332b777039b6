#pragma once
// The MIDI sequencer device, spoken to in the form of the multimedia control
// interface: mciSendCommand with MCI_OPEN, MCI_PLAY and MCI_CLOSE (values in
// platform/winconst.h) and a parameter block per command.
//
// One sequence is open at a time. Opening loads the synthesizer on first
// use (the first General MIDI soundfont that loads, see
// MidiDeviceSetUserSoundFont) and opens the audio stream; the stream closes
// again MidiDeviceIdleCloseMs after the last sound has ended, while the
// synthesizer stays loaded.
// MidiDevicePrepare loads it ahead of the first chime. Playing with
// MCI_NOTIFY posts MM_MCINOTIFY to the block's callback window, wParam the
// notice code and lParam the device id: MCI_NOTIFY_SUCCESSFUL the moment the
// file's last event has been played, MCI_NOTIFY_FAILURE when the file could
// not be played, MCI_NOTIFY_SUPERSEDED when a newer play takes over the
// notice, MCI_NOTIFY_ABORTED when the device is closed while playing. Closing
// silences every voice at once.
//
// Main thread only. Results are 0 on success, else one of the MCIERR_*
// values below; nothing throws.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/messages.h"

using MCIDEVICEID = std::uint16_t;
using MCIERROR = std::uint32_t;

constexpr MCIERROR MCIERR_INVALID_DEVICE_ID = 257;
constexpr MCIERROR MCIERR_UNRECOGNIZED_COMMAND = 261;
constexpr MCIERROR MCIERR_HARDWARE = 262;  // no soundfont or no audio output
constexpr MCIERROR MCIERR_OUT_OF_MEMORY = 263;
constexpr MCIERROR MCIERR_DEVICE_OPEN = 264;  // a sequence is open already
constexpr MCIERROR MCIERR_MISSING_PARAMETER = 273;
constexpr MCIERROR MCIERR_UNSUPPORTED_FUNCTION = 274;
constexpr MCIERROR MCIERR_FILE_NOT_FOUND = 275;
constexpr MCIERROR MCIERR_INVALID_FILE = 296;  // not a standard MIDI file

struct TMciOpenParms {
  HWND Callback = nullptr;  // notified when MCI_NOTIFY is given
  MCIDEVICEID DeviceId = 0;  // set by a successful open
  std::string ElementName;  // the file, with MCI_OPEN_ELEMENT
};

struct TMciPlayParms {
  HWND Callback = nullptr;
};

struct TMciGenericParms {
  HWND Callback = nullptr;
};

// MCI_OPEN goes to device 0 and needs MCI_OPEN_ELEMENT; MCI_PLAY plays the
// whole file from its start (MCI_WAIT is not supported); MCI_CLOSE. A block
// that does not belong to the command gives MCIERR_UNRECOGNIZED_COMMAND.
MCIERROR mciSendCommand(MCIDEVICEID device, std::uint32_t command, std::uint32_t flags, TMciOpenParms* parms);
MCIERROR mciSendCommand(MCIDEVICEID device, std::uint32_t command, std::uint32_t flags, TMciPlayParms* parms);
MCIERROR mciSendCommand(MCIDEVICEID device, std::uint32_t command, std::uint32_t flags, TMciGenericParms* parms);

// How long the audio stream stays open after the last sound has ended, so
// that a bell's ring fades out and strokes in a row share one stream.
constexpr int MidiDeviceIdleCloseMs = 3000;

// Whether an audio stream is open now (in memory rendering: the stream that
// would be open).
bool MidiDeviceAudioOpen();
// Loads the synthesizer and its soundfont now, without opening a stream,
// so that the next open sounds at once; true when it is loaded. The cost
// of the first load (25 to 40 ms) then falls outside the chime.
bool MidiDevicePrepare();
bool MidiDeviceSynthLoaded();
// Loads the synthesizer and opens the audio stream ahead of a sequence due
// in dueMs, so that its first note is rendered into a running stream
// rather than delayed or cut by the stream's start. Unused, the stream
// closes MidiDeviceIdleCloseMs after dueMs. True when the stream is open.
bool MidiDeviceOpenAhead(int dueMs);
// How long a note rendered now takes to be heard through the open stream;
// 0 while none is open and in memory.
int MidiDeviceOutputDelayMs();
// The soundfont the synthesizer has loaded, empty while none is.
std::string MidiDeviceLoadedSoundFont();
// The settings' SoundFont=: tried before the synthesizer's configured
// default and the system's soundfont folders; empty for none. A change frees the synthesizer; call it before the first chime.
void MidiDeviceSetUserSoundFont(const std::string& file);
// Frees the audio stream, the players and the synthesizer. Runs by itself
// when the process ends; later opens start afresh.
void MidiDeviceShutdown();
