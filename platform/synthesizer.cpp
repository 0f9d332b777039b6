#include "platform/synthesizer.h"

#include <malloc.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <utility>

#include "platform/soundfontlocator.h"

namespace {

const TFluidLibrary& Fluid() { return *FluidLibrary(); }

// new_fluid_audio_driver tries only the driver it is given.
const std::vector<std::string> kAudioDrivers = {"pipewire", "pulseaudio", "alsa"};
constexpr int kBlockFrames = 64;  // the synthesizer's own block
constexpr int kPeriodFrames = 512;
constexpr int kPeriods = 8;

// FluidSynth's own errors and warnings go to standard error with our name;
// its information and debugging texts are dropped.
// While the audio drivers are tried in turn, their complaints wait here:
// one that fails before the next opens is no trouble of the user's.
std::vector<std::string>* heldFluidLog = nullptr;

void PassFluidLog(int level, const char* message, void*) {
  if (level > FLUID_WARN || !message) return;
  std::string line = std::string("tocsal: FluidSynth ") + (level == FLUID_WARN ? "warning" : "error") + ": " + message + "\n";
  if (heldFluidLog) heldFluidLog->push_back(std::move(line));
  else std::fputs(line.c_str(), stderr);
}

// One line on standard error, once a run for each kind of trouble: chimes
// that fail without a word leave the user guessing (there is no log file).
void SayOnce(bool& said, const std::string& text) {
  if (said) return;
  said = true;
  std::fprintf(stderr, "tocsal: %s\n", text.c_str());
}
bool saidNoSoundFont = false;
bool saidNoAudio = false;

// The rendering thread must not outlive the process's own teardown.
TSynthesizer* stoppedAtExit = nullptr;

}  // namespace

void TSynthesizer::MakeSettings() {
  for (int level = FLUID_PANIC; level <= FLUID_DBG; ++level) Fluid().fluid_set_log_function(level, PassFluidLog, nullptr);
  settings_ = Fluid().new_fluid_settings();
  if (!settings_) return;
  Fluid().fluid_settings_setint(settings_, "synth.dynamic-sample-loading", 1);
  Fluid().fluid_settings_setnum(settings_, "synth.sample-rate", kSampleRate);
  // The chime parts are scored for this gain (FluidSynth's own is 0.2): their
  // loudest peaks lie near -6 dBFS with the General MIDI soundfonts.
  Fluid().fluid_settings_setnum(settings_, "synth.gain", 0.7);
  Fluid().fluid_settings_setstr(settings_, "player.timing-source", "sample");
  // The device resets the synthesizer itself when a sequence closes; a reset
  // from a finished player could hit the next sequence's first notes.
  Fluid().fluid_settings_setint(settings_, "player.reset-synth", 0);
  // About 90 ms of buffer: a clock needs no low latency, and a busy desktop
  // must not starve the stream into gaps.
  Fluid().fluid_settings_setint(settings_, "audio.period-size", kPeriodFrames);
  Fluid().fluid_settings_setint(settings_, "audio.periods", kPeriods);
  // Only the tests' file driver reads it: they hear nothing.
  Fluid().fluid_settings_setstr(settings_, "audio.file.name", "/dev/null");
}

TSynthesizer::TFileIdentity TSynthesizer::IdentityOf(const std::string& name) {
  TFileIdentity identity;
  identity.name = name;
  struct stat st {};
  if (::stat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return identity;
  identity.device = std::uint64_t(st.st_dev);
  identity.inode = std::uint64_t(st.st_ino);
  identity.size = std::int64_t(st.st_size);
  identity.modified = std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return identity;
}

// FluidSynth's own choice, as its settings give it (on Debian the
// default-GM.sf3 link that the installed soundfont packages maintain).
std::string TSynthesizer::ConfiguredSoundFont() const {
  char* name = nullptr;
  if (Fluid().fluid_settings_getstr_default(settings_, "synth.default-soundfont", &name) != FLUID_OK || !name) return {};
  return name;
}

std::vector<std::string> TSynthesizer::SoundFonts() const {
  if (!soundFontFile_.empty()) return {soundFontFile_};
  TSoundFontPlaces places;
  places.user = userSoundFont_;
  if (soundFontFolder_.empty()) {
    places.configured = ConfiguredSoundFont();
    places.folders = kSystemSoundFontFolders;
  } else {
    places.folders = {soundFontFolder_};
  }
  return SoundFontCandidates(places);
}

bool TSynthesizer::LoadSoundFont() {
  tried_.clear();
  loadedSoundFont_.clear();
  for (const std::string& name : SoundFonts()) {
    tried_.push_back(IdentityOf(name));
    // Only a regular file: the synthesizer's own open would wait on a pipe.
    if (tried_.back().size < 0) continue;
    if (Fluid().fluid_is_soundfont(name.c_str()) && Fluid().fluid_synth_sfload(synth_, name.c_str(), 1) != FLUID_FAILED) {
      loadedSoundFont_ = name;
      return true;
    }
  }
  tried_.clear();
  return false;
}

bool TSynthesizer::SoundFontChanged() const {
  if (!synth_) return false;
  const std::vector<std::string> names = SoundFonts();
  if (names.size() < tried_.size()) return true;
  for (std::size_t i = 0; i < tried_.size(); ++i)
    if (!(IdentityOf(names[i]) == tried_[i])) return true;
  return false;
}

bool TSynthesizer::Load() {
  if (synth_) return true;
  MakeSettings();
  if (!settings_) return false;
  synth_ = Fluid().new_fluid_synth(settings_);
  if (!synth_ || !LoadSoundFont()) {
    // No soundfont could be loaded (or no memory for the synthesizer).
    if (synth_) {
      std::string places = soundFontFile_.empty() ? soundFontFolder_ : soundFontFile_;
      if (places.empty()) {
        places = userSoundFont_.empty() ? "" : "the settings' " + userSoundFont_ + ", ";
        places += "FluidSynth's default";
        for (const std::string& folder : kSystemSoundFontFolders) places += ", " + folder;
      }
      SayOnce(saidNoSoundFont, "chimes are silent: no General MIDI soundfont could be loaded from " + places);
    }
    Release();
    return false;
  }
  return true;
}

void TSynthesizer::Release() {
  tried_.clear();
  if (synth_) Fluid().delete_fluid_synth(synth_);
  const bool freed = synth_ != nullptr;
  if (settings_) Fluid().delete_fluid_settings(settings_);
  synth_ = nullptr;
  settings_ = nullptr;
  loadedSoundFont_.clear();
  // The samples were many small blocks: give the heap's free top back.
  if (freed) ::malloc_trim(0);
}

bool TSynthesizer::OpenStream() {
  if (streamOpen_) return true;
  if (!memory_) {
    const std::vector<std::string>& drivers = audioDrivers_.empty() ? kAudioDrivers : audioDrivers_;
    std::vector<std::string> complaints;
    heldFluidLog = &complaints;
    for (const std::string& name : drivers) {
      Fluid().fluid_settings_setstr(settings_, "audio.driver", name.c_str());
      driver_ = Fluid().new_fluid_audio_driver(settings_, synth_);
      if (driver_) break;
    }
    heldFluidLog = nullptr;
    if (!driver_) {
      if (!saidNoAudio)
        for (const std::string& line : complaints) std::fputs(line.c_str(), stderr);
      std::string tried;
      for (const std::string& name : drivers) tried += (tried.empty() ? "" : ", ") + name;
      SayOnce(saidNoAudio, "chimes are silent: no audio output could be opened (tried " + tried + ")");
      return false;
    }
    if (!exitHandlerSet_) {
      exitHandlerSet_ = true;
      stoppedAtExit = this;
      std::atexit([] { stoppedAtExit->StopAtExit(); });
    }
  }
  streamOpen_ = true;
  return true;
}

void TSynthesizer::CloseStream() {
  if (driver_) Fluid().delete_fluid_audio_driver(driver_);
  driver_ = nullptr;
  streamOpen_ = false;
}

void TSynthesizer::StopAtExit() {
  if (driver_) Fluid().delete_fluid_audio_driver(driver_);
  driver_ = nullptr;
}

// With dynamic sample loading a preset's samples stay while any channel
// has it selected, and channels keep theirs (after the reset, the piano's).
// Unselected, the samples go; the next file's program changes load its own.
void TSynthesizer::LetSamplesGo() {
  if (!synth_) return;
  for (int channel = 0; channel < 16; ++channel) Fluid().fluid_synth_unset_program(synth_, channel);
  ::malloc_trim(0);
}

void TSynthesizer::Silence() {
  if (!synth_) return;
  Fluid().fluid_synth_all_notes_off(synth_, -1);
  // A reset after the sounds are off brings the voices back; in this order
  // the voices stop and the reverb is emptied within one block.
  Fluid().fluid_synth_system_reset(synth_);
  Fluid().fluid_synth_all_sounds_off(synth_, -1);
}

void TSynthesizer::SetAudioDrivers(const std::vector<std::string>& drivers) { audioDrivers_ = drivers; }

void TSynthesizer::RenderToMemory(bool on) {
  memory_ = on;
  renderedFrames_ = 0;
  renderedMs_ = 0;
  audio_.clear();
}

void TSynthesizer::RenderMs(int ms, const std::function<void()>& afterBlock) {
  renderedMs_ += ms;
  // Whole blocks only: a part starts at a block boundary of the synthesizer,
  // so that equal music gives equal samples wherever it falls in the stream.
  const std::int64_t dueFrames = renderedMs_ * kSampleRate / 1000;
  float block[kBlockFrames * 2];
  while (renderedFrames_ + kBlockFrames <= dueFrames) {
    std::fill(std::begin(block), std::end(block), 0.0f);
    if (streamOpen_ && synth_) Fluid().fluid_synth_write_float(synth_, kBlockFrames, block, 0, 2, block, 1, 2);
    // Rounded without dither, for the same reason.
    for (float sample : block) audio_.push_back(std::int16_t(std::lround(std::clamp(sample * 32768.0f, -32768.0f, 32767.0f))));
    renderedFrames_ += kBlockFrames;
    afterBlock();
  }
}
