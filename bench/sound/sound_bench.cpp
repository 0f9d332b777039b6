// The sound figures of the clock, through the offline render path on a
// simulated clock (no audio driver): the cost of the first load (library,
// synthesizer and soundfont, loaded by a tick in the seconds before the
// first chime), resident memory before, during and after a chime, and how long after the minute boundary the
// chime's first audible sample comes, for ticks falling at every phase of
// the 51 ms tick period. Run it through run.sh (a private HOME).
//   bench_sound [soundfont]
//   bench_sound --driver [soundfont]: the same chime file through the real
//   audio driver instead (needs a sound server; run.sh starts one): the
//   first open with everything cold, and an open after the stream closed.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "clock/fasttimer.h"
#include "clock/tocsal.h"
#include "clock/tocsalprobe.h"
#include "platform/application.h"
#include "platform/bitmap.h"
#include "platform/mididevice.h"
#include "platform/midisubstitutes.h"
#include "platform/ticks.h"
#include "resources/carrier.h"
#include "sound/playmidi.h"

namespace {

// The real timer's ticks come at least Interval + 1 ms apart.
constexpr int TickMs = 51;
// An audible sample: above 1 % of full scale.
constexpr int Audible = 328;

double ResidentMb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.substr(6).c_str()) / 1024;
  return 0;
}

int Threads() {
  int count = 0;
  std::error_code error;
  for (auto it = std::filesystem::directory_iterator("/proc/self/task", error); !error && it != std::filesystem::directory_iterator(); it.increment(error)) ++count;
  return count;
}

double WallMs(const std::chrono::steady_clock::time_point& since) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

class TSimulation {
 public:
  explicit TSimulation(TTocsal* clock) : clock_(clock) {
    // The tick count goes on when the bench sets the time back, as the
    // real one does when the system time is changed.
    SetTickCountSource([this] { return std::uint32_t(uptimeMs_); });
    SetLocalTimeSource([this] {
      std::int64_t ms = nowMs_ % (24 * 3600000LL);
      return TLocalTime{2026, 12, 18, int(ms / 3600000), int(ms / 60000 % 60), int(ms / 1000 % 60), int(ms % 1000)};
    });
  }
  ~TSimulation() {
    SetLocalTimeSource({});
    SetTickCountSource({});
  }

  // One tick at the current time, then TickMs of audio. Gives the wall
  // time the tick took.
  double Tick() {
    auto t0 = std::chrono::steady_clock::now();
    clock_->TimerTick();
    double took = WallMs(t0);

    if (!soundStart_ && clock_->IsPlaying()) soundStart_ = nowMs_;
    MidiDeviceRenderMs(TickMs);
    std::vector<std::int16_t> audio = MidiDeviceTakeAudio();
    if (firstAudibleMs_ < 0) {
      for (std::size_t i = 0; i < audio.size(); ++i) {
        if (std::abs(int(audio[i])) > Audible) {
          firstAudibleMs_ = double(nowMs_) + double(i / 2) * 1000.0 / MidiDeviceSampleRate();
          break;
        }
      }
    }
    nowMs_ += TickMs;
    uptimeMs_ += TickMs;
    return took;
  }

  void SetTime(std::int64_t dayMs) { nowMs_ = dayMs; }
  std::int64_t Now() const { return nowMs_; }
  void Reset() {
    soundStart_ = 0;
    firstAudibleMs_ = -1;
  }
  double FirstAudibleMs() const { return firstAudibleMs_; }
  // From the tick that started the sound to its first audible sample.
  double OnsetAfterPlayMs() const { return firstAudibleMs_ - double(soundStart_); }

 private:
  TTocsal* clock_;
  std::int64_t nowMs_ = 0;
  std::int64_t uptimeMs_ = 1000000;
  std::int64_t soundStart_ = 0;
  double firstAudibleMs_ = -1;
};

// Ticks until the chime has rung out and the stream has closed.
void RingOut(TSimulation& sim, TTocsal* clock, double& peakMb) {
  for (int i = 0; i < 20 * 60 * 3 && (Probe(clock).FChimeInfo.Running || MidiDeviceAudioOpen()); ++i) {
    sim.Tick();
    peakMb = std::max(peakMb, ResidentMb());
  }
}

}  // namespace

// Opens and plays through the audio driver; gives the wall time of that.
double TimedPlay(TPlayMidi& player, const std::string& file) {
  auto t0 = std::chrono::steady_clock::now();
  const bool played = player.PlayFile(file, true);
  const double took = WallMs(t0);
  return played ? took : -1;
}

// Serves the loop for ms of real time (the idle close is a timer of it).
void Serve(int ms) {
  auto t0 = std::chrono::steady_clock::now();
  while (WallMs(t0) < ms) {
    Application()->ProcessMessages();
    Sleep(5);
  }
}

int DriverFigures(TTocsal* clock) {
  TPlayChimeInfo& c = Probe(clock).FChimeInfo;
  c.Remaining = 1;
  c.StyleName = "Normal";
  c.ChimesPart = clock->FindPart("1WESTMINSTER.MID");
  if (!clock->PrepareChimeFile()) {
    std::printf("no chime file\n");
    return 1;
  }
  const double idleMb = ResidentMb();
  const int idleThreads = Threads();
  TPlayMidi player;
  const double cold = TimedPlay(player, Probe(clock).FChimeFile);
  Serve(1000);
  const double soundingMb = ResidentMb();
  const int soundingThreads = Threads();
  player.Stop();
  Serve(MidiDeviceIdleCloseMs + 500);
  const bool closed = !MidiDeviceAudioOpen();
  const int closedThreads = Threads();
  const double again = TimedPlay(player, Probe(clock).FChimeFile);
  player.Stop();
  std::printf("sound driver open and play, all cold: %.1f ms; after the stream closed: %.1f ms (stream closed between: %s)\n",
              cold, again, closed ? "yes" : "no");
  std::printf("sound driver threads: idle %d, sounding %d, after the stream closed %d\n", idleThreads, soundingThreads,
              closedThreads);
  std::printf("sound driver resident MB: idle %.1f, sounding %.1f (+%.1f)\n", idleMb, soundingMb, soundingMb - idleMb);
  return cold < 0 || again < 0;
}

int main(int argc, char** argv) {
  Application()->Initialize("offscreen");
  const bool driver = argc > 1 && std::string(argv[1]) == "--driver";
  if (driver) {
    --argc;
    ++argv;
  }
  if (argc > 1) MidiDeviceSetSoundFontFile(argv[1]);
  if (driver) {
    TBitmap carrier;
    if (!LoadCarrierBitmap(carrier)) return 1;
    TTocsal* clock = new TTocsal(nullptr, &carrier);
    Probe(clock).FTimer->SetEnabled(false);
    const int failed = DriverFigures(clock);
    clock->Release();
    return failed;
  }
  MidiDeviceRenderToMemory(true);
  TBitmap carrier;
  if (!LoadCarrierBitmap(carrier)) {
    std::printf("no carrier\n");
    return 1;
  }
  TTocsal* clock = new TTocsal(nullptr, &carrier);
  Probe(clock).FTimer->SetEnabled(false);
  clock->FStarting = false;
  TSimulation sim(clock);
  const std::int64_t hour = 3600000;

  // The first quarter (one stroke) at 10:15, everything cold: a tick in
  // the seconds before loads the library, the synthesizer and the
  // soundfont; the chime's own tick falls 20 ms after the boundary.
  sim.SetTime(10 * hour + 14 * 60000 + 50000);
  for (int i = 0; i < 5; ++i) sim.Tick();
  const double idleMb = ResidentMb();
  const bool coldBefore = !MidiDeviceSynthLoaded();
  double prepareTickMs = 0;
  while (sim.Now() < 10 * hour + 15 * 60000 - TickMs) prepareTickMs = std::max(prepareTickMs, sim.Tick());
  const double preparedMb = ResidentMb();
  const bool prepared = coldBefore && MidiDeviceSynthLoaded();
  sim.SetTime(10 * hour + 15 * 60000 + 20);
  sim.Reset();
  const double firstChimeTickMs = sim.Tick();
  for (int i = 0; i < 20 && sim.FirstAudibleMs() < 0; ++i) sim.Tick();
  const double firstChimeAudible = sim.FirstAudibleMs() - double(10 * hour + 15 * 60000);
  double peakMb = ResidentMb();
  RingOut(sim, clock, peakMb);
  const double afterMb = ResidentMb();
  std::printf("sound first load (library, synthesizer, soundfont) in a tick before the chime: %.1f ms (loaded there: %s)\n",
              prepareTickMs, prepared ? "yes" : "no");
  std::printf("sound first chime of the run: its tick %.1f ms, first audible sample %.1f ms after the boundary (tick 20 ms after it)\n",
              firstChimeTickMs, firstChimeAudible);
  std::printf("sound resident MB: idle %.1f, loaded before the chime %.1f (+%.1f), chime peak %.1f (+%.1f), after the chime %.1f (+%.1f)\n",
              idleMb, preparedMb, preparedMb - idleMb, peakMb, peakMb - idleMb, afterMb, afterMb - idleMb);

  // The hour chime's first audible sample, with the tick at each phase of
  // its period after the boundary.
  std::vector<double> delays, tickCosts, onsets;
  for (int phase = 0; phase < TickMs; phase += 3) {
    sim.SetTime(11 * hour - 2000 + phase);
    while (sim.Now() < 11 * hour - 200) sim.Tick();
    sim.Reset();
    double cost = 0;
    for (int i = 0; i < 20 && sim.FirstAudibleMs() < 0; ++i) cost += sim.Tick();
    delays.push_back(sim.FirstAudibleMs() - double(11 * hour));
    onsets.push_back(sim.OnsetAfterPlayMs());
    tickCosts.push_back(cost);

    Probe(clock).FPlayer->Stop();
    clock->StopChime();
    RingOut(sim, clock, peakMb);
  }
  const double warmMb = ResidentMb();
  MidiDeviceShutdown();
  const double freedMb = ResidentMb();
  // A quarter again, the library loaded but the synthesizer made afresh in
  // the chime's own tick, as when the clock starts in that very minute.
  sim.SetTime(11 * hour + 15 * 60000);
  double reloadTickMs = 0;
  for (int i = 0; i < 5; ++i) reloadTickMs = std::max(reloadTickMs, sim.Tick());
  std::printf("sound resident MB after the chimes %.1f, after freeing the synthesizer %.1f; a new synthesizer inside the chime's tick: %.1f ms\n",
              warmMb, freedMb, reloadTickMs);
  Probe(clock).FPlayer->Stop();
  RingOut(sim, clock, peakMb);
  std::sort(delays.begin(), delays.end());
  std::sort(tickCosts.begin(), tickCosts.end());
  std::sort(onsets.begin(), onsets.end());
  std::printf("sound first audible sample after the minute boundary (simulated, %zu tick phases): min %.1f, median %.1f, max %.1f ms\n",
              delays.size(), delays.front(), delays[delays.size() / 2], delays.back());
  std::printf("sound of that, from the tick that plays to the first audible sample: min %.1f, max %.1f ms\n", onsets.front(),
              onsets.back());
  std::printf("sound wall time of the ticks up to it (synthesizer warm): median %.2f, max %.2f ms; worst total %.1f ms\n",
              tickCosts[tickCosts.size() / 2], tickCosts.back(), delays.back() + tickCosts.back());
  clock->Release();
  return 0;
}
