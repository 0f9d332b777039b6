// Strike on the hour: the hour's chime starts early by its intro's lead, so
// that the first stroke sounds on the hour. The real box and synthesizer
// render into memory on a simulated clock whose timer ticks as the clock
// asks, a millisecond at a time; onsets are read from the rendered audio.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <vector>

#include "clock/fasttimer.h"
#include "clockfixture.h"
#include "itembox/boxitem.h"
#include "itembox/zipbox.h"
#include "platform/mididevice.h"
#include "platform/streams.h"
#include "sound/playmidi.h"
#include "resources/carrier.h"
#include "tests/common/midireader.h"

namespace {

constexpr const char* SoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

// The intro's play length from its bytes by the test's own reader: the last
// event of the longest track through the tempo map.
double IntroSeconds(const std::string& bytes) {
  TMidiReader reader;
  if (!reader.Read(std::vector<uint8_t>(bytes.begin(), bytes.end())) || reader.Division == 0) return -1;
  std::map<uint32_t, uint32_t> tempos;
  uint32_t end = 0;
  for (const auto& track : reader.Tracks)
    for (const TMidiEvent& event : track) {
      end = std::max(end, event.Tick);
      if (event.Status == 0xFF && event.Meta == 0x51 && event.Data.size() == 3)
        tempos[event.Tick] = uint32_t(event.Data[0] << 16 | event.Data[1] << 8 | event.Data[2]);
    }
  double seconds = 0, tempo = 500000;
  uint32_t tick = 0;
  for (const auto& [at, value] : tempos) {
    if (at >= end) break;
    seconds += double(at - tick) * tempo / 1e6 / reader.Division;
    tick = at;
    tempo = value;
  }
  return seconds + double(end - tick) * tempo / 1e6 / reader.Division;
}

class StrikeTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    UsePrivateHome();
    MidiDeviceSetSoundFontFile(SoundFont);
    MidiDeviceRenderToMemory(true);
  }

  void SetUp() override {
    if (!std::filesystem::exists(SoundFont)) GTEST_SKIP() << "no " << SoundFont;
    SetTickCountSource([this] { return ticks_; });
    SetLocalTimeSource([this] { return Now(); });
    At(9, 30, 0);
    ASSERT_TRUE(LoadCarrierBitmap(carrier_));
    clock = new TTocsal(nullptr, &carrier_);
    // The test plays the timer thread: a tick once more than the clock's
    // interval has passed since the last one ended.
    Probe(clock).FTimer->SetEnabled(false);
    clock->FStarting = false;
    clock->FOnChimeStatus = [this](TObject*, int& value, bool failed) {
      if (!failed && value != 0) starts.push_back({dayMs_, Probe(clock).FLoadedPart});
    };
  }

  void TearDown() override {
    if (clock) clock->Release();
    clock = nullptr;
    SetLocalTimeSource({});
    SetTickCountSource({});
  }

  struct Start {
    std::int64_t at;  // simulated milliseconds of the day
    std::string part;
  };

  TLocalTime Now() const {
    const std::int64_t ms = dayMs_ % (24 * 3600000LL);
    return TLocalTime{2026, 12, 18, int(ms / 3600000), int(ms / 60000 % 60), int(ms / 1000 % 60), int(ms % 1000)};
  }
  static std::int64_t DayMs(int h, int m, int s) { return (h * 3600LL + m * 60 + s) * 1000; }
  void At(int h, int m, int s) { dayMs_ = DayMs(h, m, s); }

  // Lets ms pass; the audio rendered meanwhile is kept with the time of its
  // first sample.
  void Run(std::int64_t ms) {
    for (std::int64_t done = 0; done < ms; ++done) {
      ++ticks_;
      ++dayMs_;
      MidiDeviceRenderMs(1);
      const std::uint32_t interval = std::uint32_t(Probe(clock).FTimer->Interval());
      if (interval != 0 && ticks_ - lastTick_ > interval) {
        clock->TimerTick();
        lastTick_ = ticks_;
      }
    }
  }

  // From a quiet moment before hour:minute (the minute before counted as
  // examined) through its chime's first stroke and a little more; gives the
  // moment itself in simulated ms (midnight as 24:00).
  std::int64_t Hear(int hour, int minute = 0) {
    Probe(clock).FPlayer->Stop();
    clock->StopChime();
    Probe(clock).FPending = 0;
    starts.clear();
    const std::int64_t due = hour == 0 && minute == 0 ? DayMs(24, 0, 0) : DayMs(hour, minute, 0);
    dayMs_ = due - 25000;
    Probe(clock).FLastMinute = Now().Minute;
    MidiDeviceTakeAudio();
    audioFrom_ = dayMs_;
    Run(25000 + 4000);
    audio_ = MidiDeviceTakeAudio();
    return due;
  }

  // The first sound of the part that started at, in simulated ms of the
  // day: the first sample after the cut that reaches a tenth of the
  // loudest sample of the next 200 ms.
  double OnsetAfter(std::int64_t at) const {
    const double perMs = MidiDeviceSampleRate() / 1000.0;
    std::size_t from = std::size_t(double(at - audioFrom_) * perMs) * 2;
    const std::size_t span = std::size_t(200 * perMs) * 2;
    int peak = 0;
    for (std::size_t i = from; i < from + span && i < audio_.size(); ++i) peak = std::max(peak, std::abs(int(audio_[i])));
    for (std::size_t i = from; i < from + span && i < audio_.size(); ++i)
      if (std::abs(int(audio_[i])) * 10 >= peak) return double(audioFrom_) + double(i / 2) / perMs;
    return -1;
  }

  TTocsal* clock = nullptr;
  std::vector<Start> starts;

 private:
  std::uint32_t ticks_ = 1000;
  std::uint32_t lastTick_ = 1000;
  std::int64_t dayMs_ = 0;
  std::int64_t audioFrom_ = 0;
  std::vector<std::int16_t> audio_;
  TBitmap carrier_;
};

}  // namespace

TEST_F(StrikeTest, Explore) {
  clock->FStrikeOnTheHour = true;
  for (const char* set : {"Westminster", "Succession", "Westminster II"}) {
    clock->FChimeName = set;
    for (int hour : {15, 12}) {
      const std::int64_t due = Hear(hour);
      ASSERT_GE(starts.size(), 2u);
      const double onset = OnsetAfter(starts[1].at);
      std::printf("%s %d: lead %d intro at %lld stroke part at %lld onset vs hour %+.1f ms\n", set, hour,
                  clock->StrikeLeadMs(set), (long long)(starts[0].at - due), (long long)(starts[1].at - due),
                  onset - double(due));
    }
  }
}
