#pragma once
// The synthesizer with its soundfont and its audio stream: an audio
// driver from a list tried in turn, or, for tests, blocks rendered into
// memory on demand.
//
// Main thread only. The players built on the synthesizer are their
// owner's to free before Release, and a player may be freed only while
// nothing renders (!Rendering()).
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <string>
#include <vector>

#include "platform/linux/fluidlibrary.h"

class TSynthesizer {
 public:
  static constexpr int kSampleRate = 44100;

  // Makes the synthesizer with the first soundfont that loads within
  // kLoadBudgetMs and sounds a test note, waiting for the outcome; true
  // when it is loaded (at once if it was). A soundfont that is too slow or
  // silent is passed over with one line on standard error. FluidLibrary()
  // must have loaded.
  bool Load();
  // The same without waiting for more than waitMs: the soundfonts load on
  // a thread of their own, and Poll takes their outcome. True while loaded
  // or still loading.
  bool StartLoad(int waitMs);
  // Takes the outcome of the soundfont being loaded, or gives it up once it
  // has had its time, and goes on to the next; true while still loading.
  bool Poll();
  bool Loading() const { return load_ != nullptr; }
  bool Loaded() const { return synth_ != nullptr; }
  static constexpr int kLoadBudgetMs = 4000;
  fluid_synth_t* Handle() const { return synth_; }
  // Frees the synthesizer; the stream must be closed.
  void Release();
  // The loaded soundfont, or one tried before it, is no longer the file it
  // was (another file, other contents, gone), or the search now finds
  // another. Its samples load from the file by name whenever a preset is
  // selected again, so a changed file must be loaded anew first.
  bool SoundFontChanged() const;

  // Opens the audio stream on the loaded synthesizer; true when open.
  bool OpenStream();
  void CloseStream();
  bool StreamOpen() const { return streamOpen_; }
  // A rendering thread is running now.
  bool Rendering() const { return driver_ != nullptr; }
  // How long a sound rendered now takes to reach the speaker: 0 in memory
  // or while no stream is open.
  int OutputDelayMs() const;

  // Unselects every channel's preset, so that its samples go.
  void LetSamplesGo();
  // Stops every voice at once and empties the reverb.
  void Silence();

  void SetSoundFontFolder(const std::string& folder) { soundFontFolder_ = folder; }
  void SetSoundFontFile(const std::string& file) { soundFontFile_ = file; }
  // The settings' choice, tried before the system's soundfonts.
  void SetUserSoundFont(const std::string& file) { userSoundFont_ = file; }
  const std::string& UserSoundFont() const { return userSoundFont_; }
  // The soundfont loaded, empty while none is.
  const std::string& LoadedSoundFont() const { return loadedSoundFont_; }
  // An empty list restores pipewire, pulseaudio, alsa.
  void SetAudioDrivers(const std::vector<std::string>& drivers);

  // Memory rendering instead of an audio driver; switching clears what was
  // rendered. The stream must be closed.
  void RenderToMemory(bool on);
  bool InMemory() const { return memory_; }
  // Renders the whole blocks due after ms more milliseconds (silence while
  // no stream is open), calling afterBlock after each one.
  void RenderMs(int ms, const std::function<void()>& afterBlock);
  std::int64_t RenderedFrames() const { return renderedFrames_; }
  std::vector<std::int16_t> TakeAudio() { return std::exchange(audio_, {}); }

 private:
  struct TFontLoad;

  void MakeSettings();
  std::string ConfiguredSoundFont() const;
  std::vector<std::string> SoundFonts() const;
  bool StartNextSoundFont();
  void Adopt(TFontLoad& load);
  void GiveUpLoad();
  void NoSoundFont();
  void StopAtExit();

  // A file as found: device, inode, size and modification time.
  struct TFileIdentity {
    std::string name;
    std::uint64_t device = 0, inode = 0;
    std::int64_t size = -1, modified = 0;
    bool operator==(const TFileIdentity&) const = default;
  };
  static TFileIdentity IdentityOf(const std::string& name);

  fluid_settings_t* settings_ = nullptr;
  fluid_synth_t* synth_ = nullptr;
  fluid_audio_driver_t* driver_ = nullptr;
  std::string driverName_;
  bool streamOpen_ = false;
  bool exitHandlerSet_ = false;

  std::string soundFontFolder_;
  std::string soundFontFile_;
  std::string userSoundFont_;
  std::string loadedSoundFont_;
  std::vector<std::string> audioDrivers_;
  // The candidates tried up to and including the one that loaded.
  std::vector<TFileIdentity> tried_;
  // While a soundfont loads: the candidates, the next one's place, and the
  // load under way with its start.
  std::vector<std::string> candidates_;
  std::size_t nextCandidate_ = 0;
  std::shared_ptr<TFontLoad> load_;
  std::string loading_;
  std::int64_t loadStartedMs_ = 0;

  bool memory_ = false;
  std::int64_t renderedFrames_ = 0;
  std::int64_t renderedMs_ = 0;
  std::vector<std::int16_t> audio_;
};
