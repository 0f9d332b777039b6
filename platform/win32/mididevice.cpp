// The MIDI sequencer device's player over the system's own MCI sequencer
// (its ids and notices are common/mididevice.cpp's), which
// plays through the MIDI mapper on the system's synthesizer: there is no
// soundfont to find and no audio stream of ours, so the soundfont and
// stream calls only answer, and rendering into memory does not exist here.
#include "platform/mididevice.h"
#include "platform/midisubstitutes.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/backend/sequencer.h"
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

// A notice window per opened sequence, so that a notice still on its way
// for a closed sequence can never reach the next one, which the system may
// give the same device number. The system answers each play exactly once;
// the window goes when its last answer has come.
struct TNoticeBox {
  int plays = 0;
  bool closed = false;
};

struct TSequence {
  win32::MciDevice device = 0;
  win32::NoticeWindow window = nullptr;
  // A play asked for while a sequence before was still being closed: the
  // closing one holds the synthesizer, which may take one client only, so
  // it is sent once the close is done.
  bool waiting = false;
};

class TMidiDevice {
 public:
  MCIERROR Open(const std::string& file);
  MCIERROR Play();
  MCIERROR Close();
  bool Prepare();
  bool Prepared() const { return outputFound_; }
  void Shutdown();
  void Notice(win32::NoticeWindow window, std::uint32_t code);
  void Closed();

 private:
  void CloseBox(win32::NoticeWindow window);

  std::optional<TSequence> sequence_;
  std::map<win32::NoticeWindow, TNoticeBox> boxes_;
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
  CloseOpenSequence();
  outputFound_ = false;
}

void TMidiDevice::CloseBox(win32::NoticeWindow window) {
  auto box = boxes_.find(window);
  if (box == boxes_.end()) return;
  box->second.closed = true;
  if (box->second.plays > 0) return;
  boxes_.erase(box);
  win32::DestroyNoticeWindow(window);
}

// The answer of a closed sequence's play (aborted) was told at the close.
void TMidiDevice::Notice(win32::NoticeWindow window, std::uint32_t code) {
  auto box = boxes_.find(window);
  if (box == boxes_.end() || box->second.plays == 0) return;
  --box->second.plays;
  if (sequence_ && sequence_->window == window && code != MCI_NOTIFY_SUPERSEDED) SequenceEnded(code);
  if (box->second.plays == 0 && box->second.closed) CloseBox(window);
}

MCIERROR TMidiDevice::Open(const std::string& file) {
  // Without an output the sequencer would open and play and never tell the
  // end, and a chime would wait for it for ever.
  if (!Prepare()) return MCIERR_HARDWARE;
  win32::MciDevice device = 0;
  const MCIERROR result = win32::MciOpenSequencer(file, device);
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
  sequence_->device = device;
  sequence_->window = window;
  return 0;
}

// The system's play always asks for its notice, so that the end of a file
// is known even when nobody asked to be told.
MCIERROR TMidiDevice::Play() {
  if (sequence_->waiting || win32::MciClosing()) {
    sequence_->waiting = true;
  } else if (const MCIERROR result = win32::MciPlay(sequence_->device, sequence_->window, true)) {
    return result;
  }
  ++boxes_[sequence_->window].plays;
  return 0;
}

// The closes have ended: the play that waited for them goes to the system
// now; one it refuses is told as failed.
void TMidiDevice::Closed() {
  if (!sequence_ || !sequence_->waiting || win32::MciClosing()) return;
  sequence_->waiting = false;
  if (win32::MciPlay(sequence_->device, sequence_->window, true) != 0) Notice(sequence_->window, MCI_NOTIFY_FAILURE);
}

MCIERROR TMidiDevice::Close() {
  // A play that never reached the system gets no answer from it.
  if (sequence_->waiting) --boxes_[sequence_->window].plays;
  sequence_->waiting = false;
  const MCIERROR result = win32::MciClose(sequence_->device);
  if (result != 0) return result;
  // The answer of a play cut off (aborted) is on its way to the window.
  CloseBox(sequence_->window);
  sequence_.reset();
  return 0;
}

}  // namespace

MCIERROR OpenSequence(const std::string& file) { return Device().Open(file); }
MCIERROR PlaySequence() { return Device().Play(); }
MCIERROR CloseSequence() { return Device().Close(); }

// The system's synthesizer has no stream of ours: "open" while a file sounds.
bool MidiDeviceAudioOpen() { return SequenceSounding(); }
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
  Guard([&] { win32::RunMessagesFor(SequenceSounding() && ms > 0 ? std::uint32_t(ms) : 0); });
}
std::vector<std::int16_t> MidiDeviceTakeAudio() { return {}; }
int MidiDeviceSampleRate() { return 44100; }
bool MidiDeviceRendersAudio() { return false; }
