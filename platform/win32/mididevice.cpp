// The MIDI sequencer device over the system's own MCI sequencer, which
// plays through the MIDI mapper on the system's synthesizer: there is no
// soundfont to find and no audio stream of ours, so the soundfont and
// stream calls only answer, and rendering into memory does not exist here.
#include "platform/mididevice.h"
#include "platform/midisubstitutes.h"

#include <cstdint>
#include <cstdio>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/guard.h"
#include "platform/win32/system/nativemci.h"
#include "platform/winconst.h"

namespace {

// One line on standard error, once a run for each kind of trouble, as the
// Linux program says its own.
void SayOnce(bool& said, const std::string& text) {
  if (said) return;
  said = true;
  std::fprintf(stderr, "tocsal: %s\n", text.c_str());
}
bool saidNoOutput = false;
bool saidNoOpen = false;

// Who is told of each play with a notice, in the order the plays were sent:
// the sequencer answers every one of them exactly once, in that order
// (superseded, then the next one's end), so the front is always the one a
// notice is for. A null window is a play whose notice nobody asked for.
struct TListener {
  HWND wnd = nullptr;
  MCIDEVICEID id = 0;
};

// A notice window per opened sequence, so that a notice still on its way
// for a closed sequence can never reach the next one, which the system may
// give the same device number. It goes when its last notice has come.
struct TNoticeBox {
  std::deque<TListener> listeners;
  bool closed = false;
};

struct TSequence {
  MCIDEVICEID id = 0;
  win32::MciDevice device = 0;
  win32::NoticeWindow window = nullptr;
  bool sounding = false;
  // Plays asked for while a sequence before was still being closed, each
  // with its "from the start": the closing one holds the synthesizer, which
  // may take one client only, so they are sent once the close is done.
  std::vector<bool> waiting;
};

class TMidiDevice {
 public:
  MCIERROR Open(std::uint32_t flags, TMciOpenParms& parms);
  MCIERROR Play(MCIDEVICEID id, std::uint32_t flags, TMciPlayParms& parms);
  MCIERROR Close(MCIDEVICEID id, std::uint32_t flags, TMciGenericParms& parms);
  bool Sounding() const { return sequence_ && sequence_->sounding; }
  bool Prepare();
  bool Prepared() const { return outputFound_; }
  void Shutdown();
  void Notice(win32::NoticeWindow window, std::uint32_t code);
  void Closed();

 private:
  MCIDEVICEID NextId();
  void CloseBox(win32::NoticeWindow window);

  std::optional<TSequence> sequence_;
  std::map<win32::NoticeWindow, TNoticeBox> boxes_;
  MCIDEVICEID lastId_ = 0;
  bool outputFound_ = false;
};

TMidiDevice& Device() {
  static TMidiDevice* device = new TMidiDevice;
  return *device;
}

void OnNotice(win32::NoticeWindow window, std::uint32_t code, win32::MciDevice) {
  Guard([&] { Device().Notice(window, code); });
}

void OnClosed() {
  Guard([] { Device().Closed(); });
}

// Once found, the output is taken to stay: the check opens the system's
// synthesizer, which the sequencer is about to open again.
bool TMidiDevice::Prepare() {
  if (!outputFound_) outputFound_ = win32::MidiMapperOpens();
  if (!outputFound_) SayOnce(saidNoOutput, "chimes are silent: no MIDI output device could be opened");
  return outputFound_;
}

void TMidiDevice::Shutdown() {
  if (sequence_) {
    TMciGenericParms parms;
    Close(sequence_->id, 0, parms);
  }
  outputFound_ = false;
}

MCIDEVICEID TMidiDevice::NextId() {
  if (++lastId_ == 0) lastId_ = 1;
  return lastId_;
}

void TMidiDevice::CloseBox(win32::NoticeWindow window) {
  auto box = boxes_.find(window);
  if (box == boxes_.end()) return;
  box->second.closed = true;
  if (!box->second.listeners.empty()) return;
  boxes_.erase(box);
  win32::DestroyNoticeWindow(window);
}

void TMidiDevice::Notice(win32::NoticeWindow window, std::uint32_t code) {
  auto box = boxes_.find(window);
  if (box == boxes_.end() || box->second.listeners.empty()) return;
  TListener listener = box->second.listeners.front();
  box->second.listeners.pop_front();
  const bool last = box->second.listeners.empty();
  if (sequence_ && sequence_->window == window && last && code != MCI_NOTIFY_SUPERSEDED) sequence_->sounding = false;
  if (listener.wnd) PostMessage(listener.wnd, MM_MCINOTIFY, code, listener.id);
  if (last && box->second.closed) CloseBox(window);
}

MCIERROR TMidiDevice::Open(std::uint32_t flags, TMciOpenParms& parms) {
  if (!(flags & MCI_OPEN_ELEMENT) || parms.ElementName.empty()) return MCIERR_MISSING_PARAMETER;
  if (sequence_) return MCIERR_DEVICE_OPEN;
  // Without an output the sequencer would open and play and never tell the
  // end, and a chime would wait for it for ever.
  if (!Prepare()) return MCIERR_HARDWARE;
  win32::MciDevice device = 0;
  const MCIERROR result = win32::MciOpenSequencer(parms.ElementName, device);
  if (result != 0) {
    // A missing or broken file is the caller's to report; the device's own
    // trouble is said here, as nothing else would.
    if (result != MCIERR_FILE_NOT_FOUND && result != MCIERR_INVALID_FILE)
      SayOnce(saidNoOpen, "chimes are silent: the MIDI sequencer did not open (" + win32::MciErrorText(result) + ")");
    return result;
  }
  static const bool told = (win32::OnMciClosed(OnClosed), true);
  (void)told;
  win32::NoticeWindow window = win32::CreateNoticeWindow(OnNotice);
  if (!window) {
    win32::MciClose(device);
    return MCIERR_OUT_OF_MEMORY;
  }
  boxes_[window];
  sequence_.emplace();
  sequence_->id = NextId();
  sequence_->device = device;
  sequence_->window = window;
  parms.DeviceId = sequence_->id;
  if ((flags & MCI_NOTIFY) && parms.Callback) PostMessage(parms.Callback, MM_MCINOTIFY, MCI_NOTIFY_SUCCESSFUL, parms.DeviceId);
  return 0;
}

MCIERROR TMidiDevice::Play(MCIDEVICEID id, std::uint32_t flags, TMciPlayParms& parms) {
  if (!sequence_ || sequence_->id != id) return MCIERR_INVALID_DEVICE_ID;
  // A waiting play would hold the main thread for the whole file.
  if (flags & MCI_WAIT) return MCIERR_UNSUPPORTED_FUNCTION;
  const bool notify = (flags & MCI_NOTIFY) != 0;
  // Without a notice, a play of a sounding file changes nothing: it goes
  // on, and whoever waits for its end is still told.
  if (sequence_->sounding && !notify) return 0;
  TNoticeBox& box = boxes_[sequence_->window];
  // The system's play always asks for its notice, so that the end of a
  // file is known even when nobody asked to be told.
  const bool fromStart = !sequence_->sounding;
  if (!sequence_->waiting.empty() || win32::MciClosing()) {
    sequence_->waiting.push_back(fromStart);
  } else if (const MCIERROR result = win32::MciPlay(sequence_->device, sequence_->window, fromStart)) {
    return result;
  }
  box.listeners.push_back(TListener{notify ? parms.Callback : nullptr, id});
  sequence_->sounding = true;
  return 0;
}

// The closes have ended: the plays that waited for them go to the system
// now; one it refuses is told as failed.
void TMidiDevice::Closed() {
  if (!sequence_ || sequence_->waiting.empty() || win32::MciClosing()) return;
  const std::vector<bool> waiting = std::move(sequence_->waiting);
  sequence_->waiting.clear();
  const win32::NoticeWindow window = sequence_->window;
  for (bool fromStart : waiting)
    if (win32::MciPlay(sequence_->device, window, fromStart) != 0) Notice(window, MCI_NOTIFY_FAILURE);
}

MCIERROR TMidiDevice::Close(MCIDEVICEID id, std::uint32_t flags, TMciGenericParms& parms) {
  if (!sequence_ || sequence_->id != id) return MCIERR_INVALID_DEVICE_ID;
  // Plays that never reached the system end here.
  for (std::size_t i = 0; i < sequence_->waiting.size(); ++i) Notice(sequence_->window, MCI_NOTIFY_ABORTED);
  sequence_->waiting.clear();
  const MCIERROR result = win32::MciClose(sequence_->device);
  if (result != 0) return result;
  // The notice of a play cut off (aborted) is on its way to the window.
  CloseBox(sequence_->window);
  sequence_.reset();
  if ((flags & MCI_NOTIFY) && parms.Callback) PostMessage(parms.Callback, MM_MCINOTIFY, MCI_NOTIFY_SUCCESSFUL, id);
  return 0;
}

}  // namespace

MCIERROR mciSendCommand(MCIDEVICEID device, std::uint32_t command, std::uint32_t flags, TMciOpenParms* parms) {
  if (command != MCI_OPEN || !parms) return MCIERR_UNRECOGNIZED_COMMAND;
  if (device != 0) return MCIERR_INVALID_DEVICE_ID;
  return GuardValue<MCIERROR>(MCIERR_OUT_OF_MEMORY, [&] { return Device().Open(flags, *parms); });
}

MCIERROR mciSendCommand(MCIDEVICEID device, std::uint32_t command, std::uint32_t flags, TMciPlayParms* parms) {
  if (command != MCI_PLAY || !parms) return MCIERR_UNRECOGNIZED_COMMAND;
  return GuardValue<MCIERROR>(MCIERR_OUT_OF_MEMORY, [&] { return Device().Play(device, flags, *parms); });
}

MCIERROR mciSendCommand(MCIDEVICEID device, std::uint32_t command, std::uint32_t flags, TMciGenericParms* parms) {
  if (command != MCI_CLOSE || !parms) return MCIERR_UNRECOGNIZED_COMMAND;
  return GuardValue<MCIERROR>(MCIERR_OUT_OF_MEMORY, [&] { return Device().Close(device, flags, *parms); });
}

// The system's synthesizer has no stream of ours: "open" while a file sounds.
bool MidiDeviceAudioOpen() { return Device().Sounding(); }
bool MidiDevicePrepare() { return GuardValue(false, [] { return Device().Prepare(); }); }
bool MidiDeviceSynthLoaded() { return Device().Prepared(); }
// The sequencer opens the system's synthesizer with each file; there is no
// stream of ours to start ahead, and none to wait for.
bool MidiDeviceOpenAhead(int) { return MidiDevicePrepare(); }
// Nothing of the system's synthesizer's latency is known here.
int MidiDeviceOutputDelayMs() { return 0; }
void MidiDeviceShutdown() { Guard([] { Device().Shutdown(); }); }
// The system's synthesizer brings its own instruments.
void MidiDeviceSetSoundFontFolder(const std::string&) {}
void MidiDeviceSetSoundFontFile(const std::string&) {}
std::string MidiDeviceLoadedSoundFont() { return std::string(); }
void MidiDeviceSetUserSoundFont(const std::string&) {}
void MidiDeviceSetAudioDrivers(const std::vector<std::string>&) {}
// The sequencer plays in real time only: "rendering" lets the time pass
// while a file sounds, so that its notices come as they would; with nothing
// sounding there is nothing to wait for.
void MidiDeviceRenderToMemory(bool) {}
void MidiDeviceRenderMs(int ms) {
  Guard([&] { win32::RunMessagesFor(Device().Sounding() && ms > 0 ? std::uint32_t(ms) : 0); });
}
std::vector<std::int16_t> MidiDeviceTakeAudio() { return {}; }
int MidiDeviceSampleRate() { return 44100; }
bool MidiDeviceRendersAudio() { return false; }
