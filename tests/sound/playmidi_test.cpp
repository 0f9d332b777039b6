/*
 * Drives TPlayMidi as a caller would and checks its state, its OnDone calls and the recorded
 * sound. For most tests no real time passes: TRecording renders in memory, and the end of a tune
 * reaches the player as an MM_MCINOTIFY message. PlayFile opens and starts a file, Stop closes it,
 * and a tune that ends by itself leaves the device open. The audio stream has a life of its own
 * and stays open for a while after the last sound. One fixture at the end swaps in a driver that
 * runs in real time and waits through the message loop.
 */
#include "sound/playmidi.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/application.h"
#include "platform/mididevice.h"
#include "platform/midisubstitutes.h"
#include "platform/ticks.h"
#include "platform/winconst.h"
#include "sound/testmidi.h"
#include "tests/sound/soundtest.h"

namespace {

// The clock ticks every 50 ms; the player's end must be seen by the tick
// after it.
constexpr int kTickMs = 50;

class PlayMidiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tune = TestHome() + "/tune.mid";  // the test tune: ends at 5.25 s
    shortTune = TestHome() + "/short.mid";  // one piano note, ends at 2 s
    organ = TestHome() + "/organ.mid";  // one organ note held for 10 s
    WriteFile(tune, TestMidiBytes());
    // At 240 ticks a second, 480 ticks make 2 s and 2400 make 10 s; the first argument picks the
    // instrument.
    WriteFile(shortTune, MidiFileBytes(0, {{0, 240, 72}}, 480));
    WriteFile(organ, MidiFileBytes(19, {{0, 2400, 60}}, 2400));
    player.OnDone = [this](TObject* sender) { done.push_back(sender); };
  }
  void TearDown() override {
    player.Stop();
    // Every test starts with the audio stream closed.
    recording.RenderUntil([] { return !MidiDeviceAudioOpen(); }, 10000);
  }

  // The loudness of the recording in 10 ms windows from fromMs on.
  std::vector<double> Envelope(const TRecording& from, int fromMs, int ms) {
    std::vector<double> windows;
    // 1000 ms give 100 values, the one at index i starting at fromMs + 10 * i.
    for (int at = fromMs; at < fromMs + ms; at += 10) windows.push_back(from.Rms(at, at + 10));
    return windows;
  }

  std::string tune, shortTune, organ;
  TPlayMidi player;
  TRecording recording;
  // Declared last and so destroyed before player, whose OnDone writes into it; the Stop in
  // TearDown ends the playing while it still exists.
  std::vector<TObject*> done;
};

TEST_F(PlayMidiTest, PlaysToTheEndAndStaysOpen) {
  ASSERT_TRUE(player.PlayFile(tune, false));
  EXPECT_TRUE(player.Playing);
  EXPECT_TRUE(player.Opened);
  EXPECT_NE(0, player.DeviceId);
  EXPECT_EQ(tune, player.FileName);
  std::uint16_t device = player.DeviceId;

  int elapsed = recording.RenderUntil([&] { return !player.Playing; }, 20000, kTickMs);
  EXPECT_FALSE(player.Playing);
  EXPECT_TRUE(player.Opened);
  EXPECT_EQ(device, player.DeviceId);
  // The last event is at 5.25 s; the player's own "done" would come seconds later.
  EXPECT_GE(elapsed, 5250);
  // The end falls at 5250 ms and ticks come every 50, so it must be seen between 5250 and 5300.
  EXPECT_LE(elapsed, 5250 + kTickMs);
  EXPECT_EQ(std::vector<TObject*>{&player}, done);

  // Four bell strokes, 0.75 s apart.
  for (int onset : {0, 750, 1500, 2250}) {
    SCOPED_TRACE(onset);
    EXPECT_GT(recording.Rms(onset, onset + 100), 0.005);
    if (onset > 0) {
      // A stroke must stand out from the fading one before it: 750 to 850 ms is more than twice as
      // loud as 650 to 750. The first has nothing before it to compare with.
      EXPECT_GT(recording.Rms(onset, onset + 100), 2 * recording.Rms(onset - 100, onset));
    }
  }
}

TEST_F(PlayMidiTest, PlayWithoutRestartWhileSoundingKeepsTheSound) {
  ASSERT_TRUE(player.PlayFile(organ, true));
  recording.Render(500, kTickMs);
  // Refused without touching anything: FileName still names the organ, and false here does not
  // mean that nothing plays.
  EXPECT_FALSE(player.PlayFile(shortTune, false));
  EXPECT_TRUE(player.Playing);
  EXPECT_EQ(organ, player.FileName);
  recording.Render(500, kTickMs);
  double before = recording.Rms(250, 500);
  ASSERT_GT(before, 0.005);
  EXPECT_NEAR(before, recording.Rms(500, 1000), 0.2 * before);
}

TEST_F(PlayMidiTest, PlayWithRestartCutsTheSoundAndStartsTheNewFile) {
  ASSERT_TRUE(player.PlayFile(shortTune, true));
  recording.Render(1000, kTickMs);
  // The reference, played with nothing before it. Clear then starts the recording anew, so the
  // restart below falls at 500 ms.
  std::vector<double> alone = Envelope(recording, 0, 1000);
  player.Stop();
  recording.RenderUntil([] { return !MidiDeviceAudioOpen(); }, 10000);
  recording.Clear();

  ASSERT_TRUE(player.PlayFile(organ, true));
  recording.Render(500, kTickMs);
  ASSERT_TRUE(player.PlayFile(shortTune, true));
  EXPECT_TRUE(player.Playing);
  EXPECT_EQ(shortTune, player.FileName);
  recording.Render(1000, kTickMs);
  // The piano note sounds as it does alone: the organ is gone and the new
  // note's start is whole.
  std::vector<double> restarted = Envelope(recording, 500, 1000);
  // Index 0, the first 10 ms after the cut, is left out. The tolerance is 15% of the level plus
  // kSilence, so that windows near zero are not held to a share of almost nothing.
  for (std::size_t i = 1; i < alone.size(); ++i) {
    SCOPED_TRACE(i * 10);
    EXPECT_NEAR(alone[i], restarted[i], 0.15 * alone[i] + kSilence);
  }
  EXPECT_TRUE(done.empty());
  recording.RenderUntil([&] { return !player.Playing; }, 5000, kTickMs);
  EXPECT_EQ(1u, done.size());
}

TEST_F(PlayMidiTest, StopSilencesAtOnceAndDoesNothingWhenClosed) {
  player.Stop();
  EXPECT_FALSE(player.Opened);
  EXPECT_FALSE(player.Playing);
  EXPECT_EQ(0, player.DeviceId);
  EXPECT_EQ(nullptr, player.NotifyWnd);

  ASSERT_TRUE(player.PlayFile(organ, true));
  recording.Render(500, kTickMs);
  ASSERT_GT(recording.Rms(400, 500), 0.005);
  player.Stop();
  EXPECT_FALSE(player.Opened);
  EXPECT_FALSE(player.Playing);
  EXPECT_EQ(0, player.DeviceId);
  recording.Render(200, kTickMs);
  EXPECT_LT(recording.Rms(510, 700), kSilence);
  player.Stop();
  EXPECT_FALSE(player.Opened);
  EXPECT_TRUE(done.empty());
}

// A file that PlayFile must refuse. The content "tune" stands for the bytes of the test tune,
// which keep then cuts: 14 leaves the header chunk (8 + 6 bytes) with no track.
struct TUnplayable {
  const char* name;
  const char* content;  // nullptr: no file at all
  std::size_t keep;  // bytes of the content kept; 0 = all
};

class UnplayableFileTest : public PlayMidiTest, public ::testing::WithParamInterface<TUnplayable> {};

TEST_P(UnplayableFileTest, GivesFalseAndDoesNotPlay) {
  std::string file = GetParam().name[0] ? TestHome() + "/" + GetParam().name : std::string();
  if (GetParam().content) {
    std::string content = std::string(GetParam().content) == "tune" ? TestMidiBytes() : GetParam().content;
    if (GetParam().keep) content.resize(GetParam().keep);
    WriteFile(file, content);
  }
  // Restart false is a real attempt here, not a refusal because of a tune still playing, as the
  // first round left nothing playing.
  for (bool restart : {true, false}) {
    SCOPED_TRACE(restart);
    EXPECT_FALSE(player.PlayFile(file, restart));
    EXPECT_FALSE(player.Playing);
    EXPECT_FALSE(player.Opened);
    EXPECT_EQ(0, player.DeviceId);
  }
}

INSTANTIATE_TEST_SUITE_P(Files, UnplayableFileTest,
                         ::testing::Values(TUnplayable{"missing.mid", nullptr, 0}, TUnplayable{"", nullptr, 0},
                                           TUnplayable{"text.mid", "not music", 0}, TUnplayable{"empty.mid", "", 0},
                                           TUnplayable{"header.mid", "tune", 14}, TUnplayable{"cut.mid", "tune", 60}),
                         [](const auto& info) {
                           std::string name = info.param.name[0] ? info.param.name : "no_name";
                           return name.substr(0, name.find('.'));
                         });

TEST_F(PlayMidiTest, FileThatFailsToLoadEndsAsFinished) {
  // Well formed chunks, but the first event has neither status nor a
  // running status to fall back on.
  std::string bad = TestHome() + "/bad.mid";
  WriteFile(bad, std::string("MThd\0\0\0\6\0\0\0\1\0\x78MTrk\0\0\0\4\0\x40\x40\0", 26));
  // Unlike the files above, this one gets past PlayFile. Its failure arrives later as a notice and
  // counts as an end, with one OnDone and the device still open.
  ASSERT_TRUE(player.PlayFile(bad, true));
  recording.RenderUntil([&] { return !player.Playing; }, 2000, kTickMs);
  EXPECT_FALSE(player.Playing);
  EXPECT_TRUE(player.Opened);
  EXPECT_EQ(1u, done.size());
}

// A message posted to the player's window: code goes into wParam, ownDevice chooses the player's
// device id or the next number for lParam, and ends tells whether playing must stop.
struct TNotice {
  const char* name;
  std::uint32_t message;
  std::uintptr_t code;
  bool ownDevice;
  bool ends;
};

class NotifyWindowTest : public PlayMidiTest, public ::testing::WithParamInterface<TNotice> {};

TEST_P(NotifyWindowTest, ActsOnlyOnTheEndOfItsOwnFile) {
  ASSERT_TRUE(player.PlayFile(organ, true));
  std::intptr_t device = GetParam().ownDevice ? player.DeviceId : player.DeviceId + 1;
  ASSERT_TRUE(PostMessage(player.NotifyWnd, GetParam().message, GetParam().code, device));
  // Nothing has been rendered yet, so the organ cannot have ended by itself and the posted message
  // is what the checks below see.
  Application()->ProcessMessages();
  EXPECT_EQ(!GetParam().ends, player.Playing);
  EXPECT_EQ(GetParam().ends ? 1u : 0u, done.size());
  EXPECT_TRUE(player.Opened);
}

// Superseded and aborted say that a play was replaced or closed, not that the tune is over. The
// last two cases carry the success code but the wrong device or message, so the code alone must
// not decide.
INSTANTIATE_TEST_SUITE_P(Notices, NotifyWindowTest,
                         ::testing::Values(TNotice{"successful", MM_MCINOTIFY, MCI_NOTIFY_SUCCESSFUL, true, true},
                                           TNotice{"failure", MM_MCINOTIFY, MCI_NOTIFY_FAILURE, true, true},
                                           TNotice{"superseded", MM_MCINOTIFY, MCI_NOTIFY_SUPERSEDED, true, false},
                                           TNotice{"aborted", MM_MCINOTIFY, MCI_NOTIFY_ABORTED, true, false},
                                           TNotice{"closed_device", MM_MCINOTIFY, MCI_NOTIFY_SUCCESSFUL, false, false},
                                           TNotice{"other_message", WM_USER, MCI_NOTIFY_SUCCESSFUL, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayMidiTest, StreamClosesSecondsAfterTheLastSound) {
  EXPECT_FALSE(MidiDeviceAudioOpen());
  ASSERT_TRUE(player.PlayFile(shortTune, true));
  EXPECT_TRUE(MidiDeviceAudioOpen());
  recording.RenderUntil([&] { return !player.Playing; }, 5000, kTickMs);
  // Strokes in a row share the stream.
  recording.Render(MidiDeviceIdleCloseMs - 500, kTickMs);
  EXPECT_TRUE(MidiDeviceAudioOpen());
  ASSERT_TRUE(player.PlayFile(shortTune, true));
  bool closed = false;
  recording.RenderUntil(
      [&] {
        // Latched at every check: a stream that closed and opened again during the tune would look
        // open at the end.
        closed = closed || !MidiDeviceAudioOpen();
        return !player.Playing;
      },
      5000, kTickMs);
  EXPECT_FALSE(closed);
  int open = recording.RenderUntil([] { return !MidiDeviceAudioOpen(); }, 10000, kTickMs);
  EXPECT_GE(open, MidiDeviceIdleCloseMs);
  EXPECT_LE(open, MidiDeviceIdleCloseMs + kTickMs);
  // The device stays open; only the stream is gone.
  EXPECT_TRUE(player.Opened);

  // Stopped in the middle, too.
  ASSERT_TRUE(player.PlayFile(organ, true));
  recording.Render(500, kTickMs);
  player.Stop();
  open = recording.RenderUntil([] { return !MidiDeviceAudioOpen(); }, 10000, kTickMs);
  EXPECT_GE(open, MidiDeviceIdleCloseMs);
  EXPECT_LE(open, MidiDeviceIdleCloseMs + kTickMs);
}

class SoundFontSearchTest : public PlayMidiTest {
 protected:
  void TearDown() override {
    PlayMidiTest::TearDown();
    MidiDeviceSetSoundFontFolder("");
    MidiDeviceSetSoundFontFile(kTestSoundFont);
  }
};

TEST_F(SoundFontSearchTest, NoSoundFontFailsTheOpen) {
  MidiDeviceSetSoundFontFile("");
  MidiDeviceSetSoundFontFolder(MakeTestFolder("no-soundfonts"));
  EXPECT_FALSE(player.PlayFile(tune, true));
  EXPECT_FALSE(player.Playing);
  EXPECT_FALSE(player.Opened);
  EXPECT_FALSE(MidiDeviceAudioOpen());
  recording.Render(200, kTickMs);
  EXPECT_FALSE(player.Playing);
}

TEST_F(SoundFontSearchTest, SkipsSoundFontsThatDoNotLoad) {
  std::string folder = MakeTestFolder("broken-soundfonts");
  WriteFile(folder + "/default-GM.sf2", "not a soundfont");
  WriteFile(folder + "/a.sf2", "RIFF");
  // The one soundfont here that loads. Its extension is in capitals, so the search must ignore
  // case as well as go on past the broken ones.
  WriteFile(folder + "/b.SF2", ReadFile(kTestSoundFont));
  MidiDeviceSetSoundFontFile("");
  MidiDeviceSetSoundFontFolder(folder);
  ASSERT_TRUE(player.PlayFile(tune, true));
  recording.Render(200, kTickMs);
  EXPECT_GT(recording.Rms(0, 200), 0.005);
}

}  // namespace

namespace {

// The real-time path: the synthesizer renders on the audio driver's thread
// (FluidSynth's file driver, written to /dev/null, paces itself like a
// sound card), and the end arrives through the message loop.
class RealTimePlayMidiTest : public PlayMidiTest {
 protected:
  void SetUp() override {
    PlayMidiTest::SetUp();
    MidiDeviceRenderToMemory(false);
    MidiDeviceSetAudioDrivers({"file"});
  }
  void TearDown() override {
    // The base TearDown is not called: its wait renders into memory, which is off here. The driver
    // list and memory rendering are set back for the tests that follow.
    player.Stop();
    MidiDeviceSetAudioDrivers({});
    MidiDeviceRenderToMemory(true);
  }
  // Runs the message loop until done() or limitMs of wall time.
  template <class Done>
  void RunUntil(Done done, std::uint32_t limitMs) {
    // Unsigned 32-bit subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10
    // is 0x20, 32 ms. Running out of time is not reported, so callers check the condition again.
    std::uint32_t start = GetTickCount();
    while (!done() && GetTickCount() - start < limitMs) {
      Application()->ProcessMessages();
      Sleep(5);
    }
  }
};

TEST_F(RealTimePlayMidiTest, EndsAndClosesTheStreamThroughTheMessageLoop) {
  std::string blip = TestHome() + "/blip.mid";
  // 24 ticks are 0.1 s, which keeps the real waiting short; the 10000 ms below are upper limits.
  WriteFile(blip, MidiFileBytes(0, {{0, 24, 72}}, 24));
  ASSERT_TRUE(player.PlayFile(blip, true));
  EXPECT_TRUE(MidiDeviceAudioOpen());
  RunUntil([&] { return !player.Playing; }, 10000);
  EXPECT_FALSE(player.Playing);
  EXPECT_TRUE(player.Opened);
  EXPECT_EQ(1u, done.size());
  RunUntil([] { return !MidiDeviceAudioOpen(); }, 10000);
  EXPECT_FALSE(MidiDeviceAudioOpen());
}

}  // namespace
