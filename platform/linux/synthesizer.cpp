// The synthesizer: FluidSynth with its audio driver, or rendering into
// memory for tests.
#include "platform/linux/synthesizer.h"

#include <malloc.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

#include "platform/linux/soundfontlocator.h"

namespace {

const TFluidLibrary& Fluid() { return *FluidLibrary(); }

// new_fluid_audio_driver tries only the driver it is given.
const std::vector<std::string> kAudioDrivers = {"pipewire", "pulseaudio", "alsa"};
constexpr int kBlockFrames = 64;  // the synthesizer's own block
constexpr int kPeriodFrames = 512;
constexpr int kPeriods = 8;
// FluidSynth's PulseAudio driver asks the server for one period of buffer
// (11.6 ms) and ignores the periods: every hold-up of the rendering thread
// longer than that is a gap the user hears, on an idle machine too. The
// client library's own latency variable asks for the whole buffer instead;
// one the user has set is left alone.
constexpr const char* kPulseLatencyMs = "93";
// How long a sound rendered now takes to be heard. A server stream asked
// for 93 ms keeps 46 to 66 ms queued (it asks for more in 20 ms steps) and
// the rest at the sink; recorded from a null sink the delay was 51 to 67
// ms. ALSA's buffer stays full to within a period.
constexpr int kPulseDelayMs = 60;
constexpr int kAlsaDelayMs = (kPeriods * kPeriodFrames - kPeriodFrames / 2) * 1000 / TSynthesizer::kSampleRate;

// FluidSynth's own errors and warnings go to standard error with our name;
// its information and debugging texts are dropped.
// While the audio drivers are tried in turn, their complaints wait here:
// one that fails before the next opens is no trouble of the user's.
// A soundfont loading on its own thread holds its complaints there too.
thread_local std::vector<std::string>* heldFluidLog = nullptr;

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

std::int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void SayOncePer(const std::string& name, const std::string& text) {
  static std::set<std::string> said;
  if (said.insert(name).second) std::fprintf(stderr, "tocsal: %s\n", text.c_str());
}

fluid_settings_t* NewSettings() {
  fluid_settings_t* settings = Fluid().new_fluid_settings();
  if (!settings) return nullptr;
  Fluid().fluid_settings_setint(settings, "synth.dynamic-sample-loading", 1);
  Fluid().fluid_settings_setnum(settings, "synth.sample-rate", TSynthesizer::kSampleRate);
  // The chime parts are scored for this gain (FluidSynth's own is 0.2): their
  // loudest peaks lie near -6 dBFS with the General MIDI soundfonts.
  Fluid().fluid_settings_setnum(settings, "synth.gain", 0.7);
  Fluid().fluid_settings_setstr(settings, "player.timing-source", "sample");
  // The device resets the synthesizer itself when a sequence closes; a reset
  // from a finished player could hit the next sequence's first notes.
  Fluid().fluid_settings_setint(settings, "player.reset-synth", 0);
  // About 90 ms of buffer: a clock needs no low latency, and a busy desktop
  // must not starve the stream into gaps. 512-frame periods keep what the
  // main thread starts (a stroke) to within 12 ms of where it is due.
  Fluid().fluid_settings_setint(settings, "audio.period-size", kPeriodFrames);
  Fluid().fluid_settings_setint(settings, "audio.periods", kPeriods);
  // Only the tests' file driver reads it: they hear nothing.
  Fluid().fluid_settings_setstr(settings, "audio.file.name", "/dev/null");
  return settings;
}

// A soundfont can load and still sound nothing (its sample headers point
// past its end, say): one short note is rendered and its level looked at.
// Reverb and chorus are off meanwhile, so that nothing of the note rings on
// into the first chime.
bool SoundsANote(fluid_synth_t* synth) {
  constexpr int kNoteFrames = TSynthesizer::kSampleRate / 10;
  Fluid().fluid_synth_noteon(synth, 0, 60, 100);
  float left[kBlockFrames], right[kBlockFrames];
  float peak = 0;
  for (int done = 0; done < kNoteFrames; done += kBlockFrames) {
    Fluid().fluid_synth_write_float(synth, kBlockFrames, left, 0, 1, right, 0, 1);
    for (int i = 0; i < kBlockFrames; ++i) peak = std::max({peak, std::fabs(left[i]), std::fabs(right[i])});
  }
  Fluid().fluid_synth_noteoff(synth, 0, 60);
  Fluid().fluid_synth_system_reset(synth);
  Fluid().fluid_synth_all_sounds_off(synth, -1);
  // A General MIDI piano's middle C peaks near a tenth of full scale.
  return peak > 0.001f;
}

}  // namespace

// One soundfont's load, shared by the main thread and the loading thread.
// A load given up by the main thread is the loading thread's to free.
struct TSynthesizer::TFontLoad {
  enum TOutcome { kFailed, kSilent, kLoaded };
  std::mutex lock;
  bool done = false;
  bool abandoned = false;
  TOutcome outcome = kFailed;
  fluid_settings_t* settings = nullptr;
  fluid_synth_t* synth = nullptr;
  std::vector<std::string> log;

  static void Run(std::shared_ptr<TFontLoad> load, std::string name) {
    std::vector<std::string> log;
    heldFluidLog = &log;
    fluid_settings_t* settings = NewSettings();
    if (settings) {
      Fluid().fluid_settings_setint(settings, "synth.reverb.active", 0);
      Fluid().fluid_settings_setint(settings, "synth.chorus.active", 0);
    }
    fluid_synth_t* synth = settings ? Fluid().new_fluid_synth(settings) : nullptr;
    TOutcome outcome = kFailed;
    // Only a regular file: the synthesizer's own open would wait on a pipe.
    if (synth && Fluid().fluid_is_soundfont(name.c_str()) && Fluid().fluid_synth_sfload(synth, name.c_str(), 1) != FLUID_FAILED) {
      outcome = SoundsANote(synth) ? kLoaded : kSilent;
      Fluid().fluid_synth_reverb_on(synth, -1, 1);
      Fluid().fluid_synth_chorus_on(synth, -1, 1);
    }
    heldFluidLog = nullptr;
    // What nobody takes is freed before the load counts as done, so that
    // no freeing goes on behind the main thread's back.
    bool keep = false;
    {
      std::lock_guard<std::mutex> hold(load->lock);
      keep = !load->abandoned && outcome == kLoaded;
    }
    if (!keep) Free(synth, settings);
    std::lock_guard<std::mutex> hold(load->lock);
    if (keep && load->abandoned) {
      Free(synth, settings);
    } else if (keep) {
      load->settings = settings;
      load->synth = synth;
    }
    load->outcome = outcome;
    load->log = std::move(log);
    load->done = true;
  }

  static void Free(fluid_synth_t*& synth, fluid_settings_t*& settings) {
    if (synth) Fluid().delete_fluid_synth(synth);
    if (settings) Fluid().delete_fluid_settings(settings);
    synth = nullptr;
    settings = nullptr;
  }
};

void TSynthesizer::MakeSettings() {
  if (settings_) Fluid().delete_fluid_settings(settings_);
  for (int level = FLUID_PANIC; level <= FLUID_DBG; ++level) Fluid().fluid_set_log_function(level, PassFluidLog, nullptr);
  settings_ = NewSettings();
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

// The next candidate that is a regular file starts loading on a thread of
// its own: a soundfont that the synthesizer's parser chews on for seconds
// must not hold up the clock. False when none is left.
bool TSynthesizer::StartNextSoundFont() {
  while (nextCandidate_ < candidates_.size()) {
    const std::string& name = candidates_[nextCandidate_++];
    tried_.push_back(IdentityOf(name));
    if (tried_.back().size < 0) continue;
    load_ = std::make_shared<TFontLoad>();
    loading_ = name;
    loadStartedMs_ = NowMs();
    std::thread(TFontLoad::Run, load_, name).detach();
    return true;
  }
  return false;
}

void TSynthesizer::Adopt(TFontLoad& load) {
  // The candidates were listed with a settings object of this thread's.
  if (settings_) Fluid().delete_fluid_settings(settings_);
  settings_ = load.settings;
  synth_ = load.synth;
  loadedSoundFont_ = loading_;
  candidates_.clear();
}

void TSynthesizer::GiveUpLoad() {
  if (!load_) return;
  std::lock_guard<std::mutex> hold(load_->lock);
  load_->abandoned = true;
  // Done already: nobody will adopt it now.
  if (load_->done) TFontLoad::Free(load_->synth, load_->settings);
}

void TSynthesizer::NoSoundFont() {
  std::string places = soundFontFile_.empty() ? soundFontFolder_ : soundFontFile_;
  if (places.empty()) {
    places = userSoundFont_.empty() ? "" : "the settings' " + userSoundFont_ + ", ";
    places += "FluidSynth's default";
    for (const std::string& folder : kSystemSoundFontFolders) places += ", " + folder;
  }
  SayOnce(saidNoSoundFont, "chimes are silent: no General MIDI soundfont could be loaded from " + places);
  Release();
}

bool TSynthesizer::Poll() {
  if (!load_) return false;
  bool done = false;
  {
    std::lock_guard<std::mutex> hold(load_->lock);
    done = load_->done;
  }
  if (done) {
    std::shared_ptr<TFontLoad> load = std::exchange(load_, nullptr);
    if (load->outcome == TFontLoad::kSilent) {
      SayOncePer(loading_, "soundfont " + loading_ + " is passed over: it loads, but a test note on it is silent");
    } else {
      for (const std::string& line : load->log) std::fputs(line.c_str(), stderr);
    }
    if (load->outcome == TFontLoad::kLoaded) {
      Adopt(*load);
      return false;
    }
  } else if (NowMs() - loadStartedMs_ > kLoadBudgetMs) {
    GiveUpLoad();
    load_.reset();
    SayOncePer(loading_, "soundfont " + loading_ + " is passed over: it did not load within " +
                             std::to_string(kLoadBudgetMs / 1000) + " s");
  } else {
    return true;
  }
  if (StartNextSoundFont()) return true;
  NoSoundFont();
  return false;
}

bool TSynthesizer::StartLoad(int waitMs) {
  if (synth_) return true;
  if (!load_) {
    MakeSettings();
    if (!settings_) return false;
    loadedSoundFont_.clear();
    tried_.clear();
    candidates_ = SoundFonts();
    nextCandidate_ = 0;
    if (!StartNextSoundFont()) {
      NoSoundFont();
      return false;
    }
  }
  const std::int64_t until = NowMs() + waitMs;
  while (Poll() && NowMs() < until) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return synth_ || load_;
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
  if (!StartLoad(0)) return false;
  while (Poll()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return synth_ != nullptr;
}

void TSynthesizer::Release() {
  GiveUpLoad();
  load_.reset();
  candidates_.clear();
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
      if (name == "pulseaudio") ::setenv("PULSE_LATENCY_MSEC", kPulseLatencyMs, 0);
      Fluid().fluid_settings_setstr(settings_, "audio.driver", name.c_str());
      driver_ = Fluid().new_fluid_audio_driver(settings_, synth_);
      if (driver_) {
        driverName_ = name;
        break;
      }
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

int TSynthesizer::OutputDelayMs() const {
  if (!driver_) return 0;
  if (driverName_ == "pulseaudio") return kPulseDelayMs;
  if (driverName_ == "alsa") return kAlsaDelayMs;
  // PipeWire's own driver is not measured.
  return 0;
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
