// The MIDI sequencer device's player on Linux (its ids and notices are
// common/mididevice.cpp's): FluidSynth, loaded at the first
// chime (fluidlibrary.h), renders each file through a player of its own
// (midiplayer.h) into an audio stream (synthesizer.h) over pipewire,
// pulseaudio or alsa, with the soundfont that soundfontlocator.h finds.
// Every call of the contract and of its test substitutes is real here.
#include "platform/mididevice.h"
#include "platform/midisubstitutes.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <optional>

#include "platform/backend/sequencer.h"
#include "platform/files.h"
#include "platform/guard.h"
#include "platform/linux/fluidlibrary.h"
#include "platform/linux/midiplayer.h"
#include "platform/linux/synthesizer.h"
#include "platform/streams.h"
#include "platform/winconst.h"

namespace {

// A file that fails to load never reaches its last tick; this slow check
// catches the player giving up instead.
constexpr int kFailureCheckMs = 500;
// A soundfont that loads in the usual few tens of milliseconds is waited
// for where it is asked for; a slower one goes on loading while the clock
// runs, and is looked at this often.
constexpr int kLoadWaitMs = 250;
constexpr int kLoadCheckMs = 50;

enum class TSynthState { kReady, kLoading, kFailed };

struct TSequence {
  std::string bytes;
  std::unique_ptr<TMidiPlayer> player;
};

// The open file's player and the stream's idle close, over one
// synthesizer.
class TMidiDevice {
 public:
  MCIERROR Open(const std::string& file);
  MCIERROR Play();
  void Close();

  bool StreamOpen() const { return synth_.StreamOpen(); }
  int OutputDelayMs() const { return synth_.OutputDelayMs(); }
  bool SynthLoaded() const { return synth_.Loaded(); }
  bool Prepare() { return FluidLibrary() && LoadSynth() != TSynthState::kFailed; }
  bool OpenAhead(int dueMs);
  void Shutdown() { FreeSynth(); }
  void SetSoundFontFolder(const std::string& folder);
  void SetSoundFontFile(const std::string& file);
  void SetUserSoundFont(const std::string& file);
  const std::string& LoadedSoundFont() const { return synth_.LoadedSoundFont(); }
  void SetAudioDrivers(const std::vector<std::string>& drivers);
  void RenderToMemory(bool on);
  void RenderMs(int ms);
  std::vector<std::int16_t> TakeAudio() { return synth_.TakeAudio(); }

 private:
  TSynthState LoadSynth();
  void WatchLoad();
  void ReleaseSynth();
  void FreeSynth();
  bool OpenStream();
  void CloseStream();
  void WatchWakeups();
  void ArmIdleClose(int ms = MidiDeviceIdleCloseMs);
  void CancelIdleClose();
  void IdleTimeout();
  void WatchForFailure(bool on);
  void DeliverNotices();
  void Silence();
  void Retire(std::unique_ptr<TMidiPlayer> player);
  void FlushRetired();
  void DropSequence();

  TSynthesizer synth_;
  std::optional<TSequence> sequence_;
  std::vector<std::unique_ptr<TMidiPlayer>> retired_;

  int wakeFd_ = -1;
  QSocketNotifier* wakeNotifier_ = nullptr;
  QTimer* idleTimer_ = nullptr;
  QTimer* failureTimer_ = nullptr;
  QTimer* loadTimer_ = nullptr;
  std::int64_t idleSinceFrame_ = -1;
  std::int64_t idleFrames_ = 0;
};

TMidiDevice& Device() {
  // Never destroyed: the rendering thread must be stopped first, which the
  // synthesizer's exit handler does; the rest goes with the process.
  static TMidiDevice* device = new TMidiDevice;
  return *device;
}

TSynthState TMidiDevice::LoadSynth() {
  // Checked before a new player can select presets, whose samples would
  // load by name from whatever file is there now; never under a sounding
  // file, whose samples are in memory.
  if (!SequenceSounding() && synth_.SoundFontChanged()) {
    CloseStream();
    ReleaseSynth();
  }
  if (synth_.Loaded()) return TSynthState::kReady;
  // Rendering into memory has no clock to keep going: the outcome is
  // waited for.
  if (synth_.InMemory() ? synth_.Load() : synth_.StartLoad(synth_.Loading() ? 0 : kLoadWaitMs)) {
    if (synth_.Loaded()) return TSynthState::kReady;
    WatchLoad();
    return TSynthState::kLoading;
  }
  FreeSynth();
  return TSynthState::kFailed;
}

void TMidiDevice::WatchLoad() {
  if (!QCoreApplication::instance()) return;
  if (!loadTimer_) {
    loadTimer_ = new QTimer;
    loadTimer_->setInterval(kLoadCheckMs);
    QObject::connect(loadTimer_, &QTimer::timeout, [this] {
      Guard([this] {
        if (!synth_.Poll()) loadTimer_->stop();
      });
    });
  }
  if (!loadTimer_->isActive()) loadTimer_->start();
}

// The rendering thread wakes the main loop through an eventfd when a file
// has reached its end.
void TMidiDevice::WatchWakeups() {
  if (wakeFd_ < 0) wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (wakeFd_ < 0 || wakeNotifier_ || !QCoreApplication::instance()) return;
  wakeNotifier_ = new QSocketNotifier(wakeFd_, QSocketNotifier::Read);
  QObject::connect(wakeNotifier_, &QSocketNotifier::activated, [this] {
    std::uint64_t count;
    while (::read(wakeFd_, &count, sizeof count) == sizeof count) {
    }
    Guard([this] { DeliverNotices(); });
  });
}

void TMidiDevice::FreeSynth() {
  DropSequence();
  CloseStream();
  ReleaseSynth();
}

// Only while nothing renders: the players are built on the synthesizer.
// An open sequence keeps its file and gets a new player when it plays.
void TMidiDevice::ReleaseSynth() {
  if (sequence_) sequence_->player.reset();
  retired_.clear();
  synth_.Release();
}

bool TMidiDevice::OpenStream() {
  if (synth_.StreamOpen()) return true;
  if (!synth_.OpenStream()) return false;
  if (!synth_.InMemory()) WatchWakeups();
  return true;
}

void TMidiDevice::CloseStream() {
  CancelIdleClose();
  synth_.CloseStream();
  FlushRetired();
}

void TMidiDevice::ArmIdleClose(int ms) {
  if (!synth_.StreamOpen()) return;
  if (synth_.InMemory()) {
    idleSinceFrame_ = synth_.RenderedFrames();
    idleFrames_ = std::int64_t(ms) * TSynthesizer::kSampleRate / 1000;
    return;
  }
  if (!QCoreApplication::instance()) return;
  if (!idleTimer_) {
    idleTimer_ = new QTimer;
    idleTimer_->setSingleShot(true);
    QObject::connect(idleTimer_, &QTimer::timeout, [this] { Guard([this] { IdleTimeout(); }); });
  }
  idleTimer_->start(ms);
}

// The stream runs silent until the sequence comes; the samples its
// programs need still load when it plays.
bool TMidiDevice::OpenAhead(int dueMs) {
  // A soundfont still loading on its thread opens the output when it is
  // ready, at the chime at the latest.
  if (!FluidLibrary() || LoadSynth() != TSynthState::kReady) return false;
  if (!OpenStream()) {
    FreeSynth();
    return false;
  }
  if (!SequenceSounding()) ArmIdleClose(std::max(dueMs, 0) + MidiDeviceIdleCloseMs);
  return true;
}

void TMidiDevice::CancelIdleClose() {
  idleSinceFrame_ = -1;
  if (idleTimer_) idleTimer_->stop();
}

void TMidiDevice::IdleTimeout() {
  if (SequenceSounding()) return;
  CloseStream();
  synth_.LetSamplesGo();
}

void TMidiDevice::WatchForFailure(bool on) {
  if (synth_.InMemory() || !QCoreApplication::instance()) return;
  if (!on) {
    if (failureTimer_) failureTimer_->stop();
    return;
  }
  if (!failureTimer_) {
    failureTimer_ = new QTimer;
    QObject::connect(failureTimer_, &QTimer::timeout, [this] { Guard([this] { DeliverNotices(); }); });
  }
  failureTimer_->start(kFailureCheckMs);
}

void TMidiDevice::DeliverNotices() {
  if (!sequence_ || !SequenceSounding() || !sequence_->player) return;
  TMidiPlayer& player = *sequence_->player;
  // The player gives up only after its last tick has been noticed, so the
  // order of these two reads tells a finished file from a failed one.
  bool gaveUp = player.GaveUp();
  bool ended = player.Ended();
  if (!ended && !gaveUp) return;
  SequenceEnded(ended ? MCI_NOTIFY_SUCCESSFUL : MCI_NOTIFY_FAILURE);
  WatchForFailure(false);
  ArmIdleClose();
}

void TMidiDevice::Silence() {
  if (sequence_ && sequence_->player) sequence_->player->Mute();
  synth_.Silence();
}

// A player may be freed only while nothing renders; until the stream
// closes, a muted player waits here.
void TMidiDevice::Retire(std::unique_ptr<TMidiPlayer> player) {
  if (!player) return;
  player->Mute();
  retired_.push_back(std::move(player));
  FlushRetired();
}

void TMidiDevice::FlushRetired() {
  if (!synth_.Rendering()) retired_.clear();
}

void TMidiDevice::DropSequence() {
  if (!sequence_) return;
  Retire(std::move(sequence_->player));
  sequence_.reset();
  SequenceDropped();
  WatchForFailure(false);
}

MCIERROR TMidiDevice::Open(const std::string& name) {
  // Read without blocking, and only from a regular file: anything else
  // counts as missing.
  TMemoryStream file;
  if (!file.LoadFromFile(name)) return MCIERR_FILE_NOT_FOUND;
  if (!FluidLibrary()) return MCIERR_HARDWARE;
  std::string bytes = std::move(file.Data());
  if (!WellFormedMidi(bytes)) return MCIERR_INVALID_FILE;
  if (LoadSynth() != TSynthState::kReady) return MCIERR_HARDWARE;
  if (!OpenStream()) {
    // No audio output: the synthesizer and its samples would only sit in
    // memory until the next chime tries again.
    FreeSynth();
    return MCIERR_HARDWARE;
  }
  sequence_.emplace();
  sequence_->bytes = std::move(bytes);
  // Opened but not yet playing counts as silence for the idle close.
  ArmIdleClose();
  return 0;
}

MCIERROR TMidiDevice::Play() {
  if (LoadSynth() != TSynthState::kReady) return MCIERR_HARDWARE;
  // The stream is open before the player starts, so that the first note is
  // rendered into a running stream rather than lost while it starts.
  if (!OpenStream()) {
    ReleaseSynth();
    return MCIERR_HARDWARE;
  }
  auto player = std::make_unique<TMidiPlayer>(synth_.Handle(), synth_.InMemory() ? -1 : wakeFd_, sequence_->bytes);
  if (!player->Valid()) return MCIERR_OUT_OF_MEMORY;
  Retire(std::move(sequence_->player));
  sequence_->player = std::move(player);
  CancelIdleClose();
  if (!sequence_->player->Start()) {
    ArmIdleClose();
    return MCIERR_HARDWARE;
  }
  WatchForFailure(true);
  return 0;
}

void TMidiDevice::Close() {
  Silence();
  DropSequence();
  ArmIdleClose();
}

void TMidiDevice::SetSoundFontFolder(const std::string& folder) {
  FreeSynth();
  synth_.SetSoundFontFolder(folder);
}

void TMidiDevice::SetSoundFontFile(const std::string& file) {
  FreeSynth();
  synth_.SetSoundFontFile(file);
}

void TMidiDevice::SetUserSoundFont(const std::string& file) {
  if (file == synth_.UserSoundFont()) return;
  FreeSynth();
  synth_.SetUserSoundFont(file);
}

void TMidiDevice::SetAudioDrivers(const std::vector<std::string>& drivers) {
  DropSequence();
  CloseStream();
  synth_.SetAudioDrivers(drivers);
}

void TMidiDevice::RenderToMemory(bool on) {
  if (on == synth_.InMemory()) return;
  DropSequence();
  CloseStream();
  synth_.RenderToMemory(on);
}

void TMidiDevice::RenderMs(int ms) {
  if (!synth_.InMemory() || ms <= 0) return;
  synth_.RenderMs(ms, [&] {
    DeliverNotices();
    if (idleSinceFrame_ >= 0 && synth_.RenderedFrames() - idleSinceFrame_ >= idleFrames_) IdleTimeout();
  });
  if (QCoreApplication::instance()) QCoreApplication::sendPostedEvents();
}

}  // namespace


MCIERROR OpenSequence(const std::string& file) { return Device().Open(file); }
MCIERROR PlaySequence() { return Device().Play(); }
MCIERROR CloseSequence() {
  Device().Close();
  return 0;
}

bool MidiDeviceAudioOpen() { return Device().StreamOpen(); }
bool MidiDevicePrepare() { return GuardValue(false, [] { return Device().Prepare(); }); }
bool MidiDeviceSynthLoaded() { return Device().SynthLoaded(); }
bool MidiDeviceOpenAhead(int dueMs) { return GuardValue(false, [&] { return Device().OpenAhead(dueMs); }); }
int MidiDeviceOutputDelayMs() { return Device().OutputDelayMs(); }
void MidiDeviceShutdown() { Guard([] { Device().Shutdown(); }); }
void MidiDeviceSetSoundFontFolder(const std::string& folder) { Guard([&] { Device().SetSoundFontFolder(folder); }); }
void MidiDeviceSetSoundFontFile(const std::string& file) { Guard([&] { Device().SetSoundFontFile(file); }); }
void MidiDeviceSetUserSoundFont(const std::string& file) { Guard([&] { Device().SetUserSoundFont(file); }); }
std::string MidiDeviceLoadedSoundFont() {
  return GuardValue(std::string(), [] { return Device().LoadedSoundFont(); });
}
void MidiDeviceSetAudioDrivers(const std::vector<std::string>& drivers) {
  Guard([&] { Device().SetAudioDrivers(drivers); });
}
void MidiDeviceRenderToMemory(bool on) { Guard([&] { Device().RenderToMemory(on); }); }
void MidiDeviceRenderMs(int ms) { Guard([&] { Device().RenderMs(ms); }); }
std::vector<std::int16_t> MidiDeviceTakeAudio() {
  return GuardValue(std::vector<std::int16_t>(), [] { return Device().TakeAudio(); });
}
int MidiDeviceSampleRate() { return TSynthesizer::kSampleRate; }
bool MidiDeviceRendersAudio() { return true; }
