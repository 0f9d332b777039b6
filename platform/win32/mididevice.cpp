#include "platform/mididevice.h"

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win32/unsupported.h"
#include "platform/win32/winapi.h"
#include "platform/winconst.h"

// --- The MIDI sequencer: no output device.
MCIERROR mciSendCommand(MCIDEVICEID device, std::uint32_t command, std::uint32_t flags, TMciOpenParms* parms) {
  ReportUnsupported("chimes");
  return command == MCI_OPEN ? MCIERR_HARDWARE : MCIERR_INVALID_DEVICE_ID;
}
MCIERROR mciSendCommand(MCIDEVICEID device, std::uint32_t command, std::uint32_t flags, TMciPlayParms* parms) {
  return MCIERR_INVALID_DEVICE_ID;
}
MCIERROR mciSendCommand(MCIDEVICEID device, std::uint32_t command, std::uint32_t flags, TMciGenericParms* parms) {
  return MCIERR_INVALID_DEVICE_ID;
}
bool MidiDeviceAudioOpen() { return false; }
bool MidiDevicePrepare() { return false; }
bool MidiDeviceSynthLoaded() { return false; }
void MidiDeviceShutdown() {}
void MidiDeviceSetSoundFontFolder(const std::string& folder) {}
void MidiDeviceSetSoundFontFile(const std::string& file) {}
std::string MidiDeviceLoadedSoundFont() { return std::string(); }
void MidiDeviceSetUserSoundFont(const std::string& file) {}
void MidiDeviceSetAudioDrivers(const std::vector<std::string>& drivers) {}
void MidiDeviceRenderToMemory(bool on) {}
void MidiDeviceRenderMs(int ms) { win32::PumpMessages(0); }
std::vector<std::int16_t> MidiDeviceTakeAudio() { return {}; }
int MidiDeviceSampleRate() { return 44100; }
