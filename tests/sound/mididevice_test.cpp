/*
 * Sends MCI commands to the MIDI device and checks what they return, which MM_MCINOTIFY notices
 * follow and how loud the result is. The fixture opens, plays and closes one file through
 * mciSendCommand, while TRecording renders the sound and so moves the time on. Notices land in a
 * NoticeWindow and are compared as whole lists, so a doubled or stray one fails too. The soundfont
 * settings outlive a test, so tests that change them put the test soundfont back.
 */
#include "platform/mididevice.h"
#include "platform/midisubstitutes.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <utility>
#include <vector>

#include "platform/winconst.h"
#include "sound/testmidi.h"
#include "tests/common/shiftedsoundfont.h"
#include "tests/sound/soundtest.h"

namespace {

// A window that keeps the MM_MCINOTIFY notices it receives as (code, device).
class NoticeWindow {
 public:
  // The vector is declared before wnd_ and so exists before the window can deliver into it; the
  // destructor frees the window while the vector is still alive. MCI puts the outcome code in
  // wParam and the device id in lParam.
  NoticeWindow()
      : wnd_(AllocateHWnd([this](TMessage& m) {
          if (m.Msg == MM_MCINOTIFY) notices.emplace_back(std::uint32_t(m.WParam), MCIDEVICEID(m.LParam));
        })) {}
  ~NoticeWindow() { DeallocateHWnd(wnd_); }
  HWND Handle() const { return wnd_; }
  std::vector<std::pair<std::uint32_t, MCIDEVICEID>> notices;

 private:
  HWND wnd_;
};

using TNotices = std::vector<std::pair<std::uint32_t, MCIDEVICEID>>;

class MidiDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    shortTune = TestHome() + "/device-short.mid";
    WriteFile(shortTune, MidiFileBytes(0, {{0, 240, 72}}, 480));
  }
  void TearDown() override {
    if (device) {
      TMciGenericParms close;
      mciSendCommand(device, MCI_CLOSE, MCI_WAIT, &close);
    }
    // The stream outlives the closed device for a while. Without this wait the next test would
    // start with it still open.
    recording.RenderUntil([] { return !MidiDeviceAudioOpen(); }, 10000);
  }

  MCIERROR Open(const std::string& file) {
    TMciOpenParms open;
    open.ElementName = file;
    MCIERROR result = mciSendCommand(0, MCI_OPEN, MCI_WAIT | MCI_OPEN_ELEMENT, &open);
    // Stored on success alone: a refused second open leaves the id of the first, which Close and
    // TearDown still need.
    if (result == 0) device = open.DeviceId;
    return result;
  }
  MCIERROR Play(HWND callback) {
    TMciPlayParms play;
    play.Callback = callback;
    // MCI_NOTIFY lets the call return before the tune ends, so 0 means no more than that the play
    // was accepted; a file that cannot be loaded shows up later as a notice.
    return mciSendCommand(device, MCI_PLAY, MCI_NOTIFY, &play);
  }
  MCIERROR Close() {
    TMciGenericParms close;
    MCIERROR result = mciSendCommand(device, MCI_CLOSE, MCI_WAIT, &close);
    // Zero keeps TearDown from closing twice. Tests that check notices after closing copy the id
    // first, as the notices carry the old one.
    if (result == 0) device = 0;
    return result;
  }

  std::string shortTune;
  MCIDEVICEID device = 0;
  NoticeWindow window;
  TRecording recording;
};

TEST_F(MidiDeviceTest, NoticesTheEndOnce) {
  ASSERT_EQ(0u, Open(shortTune));
  ASSERT_EQ(0u, Play(window.Handle()));
  // The file is 480 ticks long, 2 s at 240 ticks a second, so 5000 ms goes well past its end.
  recording.Render(5000);
  EXPECT_EQ((TNotices{{MCI_NOTIFY_SUCCESSFUL, device}}), window.notices);
  // Closing a finished file aborts nothing.
  MCIDEVICEID closed = device;
  ASSERT_EQ(0u, Close());
  recording.Render(100);
  EXPECT_EQ((TNotices{{MCI_NOTIFY_SUCCESSFUL, closed}}), window.notices);
}

TEST_F(MidiDeviceTest, ASynthesizerLoadedAheadPlaysAndStaysAfterTheStreamCloses) {
  MidiDeviceShutdown();
  EXPECT_FALSE(MidiDeviceSynthLoaded());
  EXPECT_TRUE(MidiDevicePrepare());
  EXPECT_TRUE(MidiDeviceSynthLoaded());
  EXPECT_FALSE(MidiDeviceAudioOpen()) << "loading ahead opens no stream";
  EXPECT_TRUE(MidiDevicePrepare()) << "loaded already";

  ASSERT_EQ(0u, Open(shortTune));
  ASSERT_EQ(0u, Play(window.Handle()));
  recording.RenderUntil([] { return !MidiDeviceAudioOpen(); }, 10000);
  const double first = recording.Rms(0, 500);
  EXPECT_GT(first, 10 * kSilence);
  EXPECT_EQ((TNotices{{MCI_NOTIFY_SUCCESSFUL, device}}), window.notices);
  EXPECT_TRUE(MidiDeviceSynthLoaded()) << "only the stream goes";

  // The samples let go with the stream come back for the next play, which
  // sounds as the first did.
  recording.Clear();
  ASSERT_EQ(0u, Play(window.Handle()));
  recording.Render(1000);
  // Clear set the recording back to 0 ms, so the same window covers the same part of the note in
  // both plays.
  EXPECT_NEAR(recording.Rms(0, 500), first, first * 0.05);
  recording.RenderUntil([] { return !MidiDeviceAudioOpen(); }, 10000);

  // Without a soundfont there is nothing to load ahead.
  ASSERT_EQ(0u, Close());
  MidiDeviceSetSoundFontFile(TestHome() + "/none.sf2");
  EXPECT_FALSE(MidiDevicePrepare());
  EXPECT_FALSE(MidiDeviceSynthLoaded());
  // The setting belongs to the whole process, not to the fixture; later tests need a soundfont
  // that loads.
  MidiDeviceSetSoundFontFile(kTestSoundFont);
}

TEST_F(MidiDeviceTest, ClosingWhilePlayingAborts) {
  ASSERT_EQ(0u, Open(shortTune));
  ASSERT_EQ(0u, Play(window.Handle()));
  recording.Render(500);
  MCIDEVICEID closed = device;
  ASSERT_EQ(0u, Close());
  // 500 + 3000 ms passes the 2 s at which the tune would have ended, so a success notice sent
  // after the abort would be caught.
  recording.Render(3000);
  EXPECT_EQ((TNotices{{MCI_NOTIFY_ABORTED, closed}}), window.notices);
}

TEST_F(MidiDeviceTest, ANewerPlaySupersedesTheNotice) {
  NoticeWindow second;
  ASSERT_EQ(0u, Open(shortTune));
  ASSERT_EQ(0u, Play(window.Handle()));
  recording.Render(500);
  ASSERT_EQ(0u, Play(second.Handle()));
  recording.Render(2000);
  EXPECT_EQ((TNotices{{MCI_NOTIFY_SUPERSEDED, device}}), window.notices);
  // The file went on and ended at its own time.
  EXPECT_EQ((TNotices{{MCI_NOTIFY_SUCCESSFUL, device}}), second.notices);
}

TEST_F(MidiDeviceTest, AFileThatFailsToLoadGivesTheFailureNotice) {
  std::string bad = TestHome() + "/device-bad.mid";
  // A header and one track of 4 bytes: delta time 0, then 0x40, a data byte where a status must
  // stand. The length 26 (14 + 8 + 4) is given because the text holds zero bytes, at which a plain
  // literal would end.
  WriteFile(bad, std::string("MThd\0\0\0\6\0\0\0\1\0\x78MTrk\0\0\0\4\0\x40\x40\0", 26));
  ASSERT_EQ(0u, Open(bad));
  ASSERT_EQ(0u, Play(window.Handle()));
  recording.Render(100);
  EXPECT_EQ((TNotices{{MCI_NOTIFY_FAILURE, device}}), window.notices);
}

TEST_F(MidiDeviceTest, CommandErrors) {
  EXPECT_EQ(MCIERR_INVALID_DEVICE_ID, Play(window.Handle()));
  ASSERT_EQ(0u, Open(shortTune));
  EXPECT_EQ(MCIERR_DEVICE_OPEN, Open(shortTune));
  TMciOpenParms noElement;
  EXPECT_EQ(MCIERR_MISSING_PARAMETER, mciSendCommand(0, MCI_OPEN, MCI_WAIT, &noElement));
  TMciGenericParms generic;
  // MCI_PLAY to an open device fails in two ways: with the generic block it is unrecognized, with
  // the play block but MCI_WAIT in place of MCI_NOTIFY it is unsupported.
  EXPECT_EQ(MCIERR_UNRECOGNIZED_COMMAND, mciSendCommand(device, MCI_PLAY, 0, &generic));
  EXPECT_EQ(MCIERR_INVALID_DEVICE_ID, mciSendCommand(MCIDEVICEID(device + 1), MCI_CLOSE, MCI_WAIT, &generic));
  TMciPlayParms play;
  EXPECT_EQ(MCIERR_UNSUPPORTED_FUNCTION, mciSendCommand(device, MCI_PLAY, MCI_WAIT, &play));
  ASSERT_EQ(0u, Close());
  // Only a regular file is read; a folder or a pipe is no file to play.
  EXPECT_EQ(MCIERR_FILE_NOT_FOUND, Open(TestHome()));
  const std::string pipe = TestHome() + "/device-pipe.mid";
  ASSERT_EQ(0, ::mkfifo(pipe.c_str(), 0644));
  // A plain blocking open would hang here, since a pipe without a writer makes its reader wait.
  EXPECT_EQ(MCIERR_FILE_NOT_FOUND, Open(pipe));
}

TEST_F(MidiDeviceTest, RendersNothingWhileNoStreamIsOpen) {
  recording.Render(200);
  EXPECT_EQ(0.0, recording.Rms(0, 200));
  // Whole blocks of the synthesizer: the time stays within one of them.
  EXPECT_NEAR(200, recording.Ms(), 2);
}

struct SoundFontChange {
  const char* name;
  // Changes folder/default-GM.sf2 (a link to original.sf2) into other.sf2,
  // beside which lies other.sf2.
  std::function<void(const std::string& folder)> change;
};

// GoogleTest finds this by argument type, so it must stay in the namespace of the struct; failure
// messages then name the case instead of dumping its bytes.
void PrintTo(const SoundFontChange& c, std::ostream* os) { *os << c.name; }

class SoundFontChangeTest : public MidiDeviceTest, public ::testing::WithParamInterface<SoundFontChange> {
 protected:
  void TearDown() override {
    // The base closes the device and waits for the stream first, so the soundfont is not changed
    // under a playing tune.
    MidiDeviceTest::TearDown();
    MidiDeviceSetSoundFontFolder("");
    MidiDeviceSetSoundFontFile(kTestSoundFont);
  }
  // Plays the short tune, then lets the stream close (and the samples go);
  // gives the loudness of its first half second.
  double Chime() {
    recording.Clear();
    EXPECT_EQ(0u, Play(window.Handle()));
    recording.Render(1000);
    const double loudness = recording.Rms(0, 500);
    recording.RenderUntil([] { return !MidiDeviceAudioOpen(); }, 10000);
    return loudness;
  }
};

// The soundfont changes while the synthesizer stays loaded between chimes
// (as installing or removing a soundfont package does). The new file has
// the same instruments, its samples elsewhere: samples loaded again by name
// with the old file's sample headers would be silence.
TEST_P(SoundFontChangeTest, TheNextChimeLoadsTheFileAsItIsThen) {
  const std::string folder = MakeTestFolder(std::string("change-") + GetParam().name);
  const std::string shifted = ShiftedSoundFont(ReadFile(kTestSoundFont), 8000000);
  ASSERT_FALSE(shifted.empty());
  WriteFile(folder + "/original.sf2", ReadFile(kTestSoundFont));
  WriteFile(folder + "/other.sf2", shifted);
  ASSERT_EQ(0, ::symlink((folder + "/original.sf2").c_str(), (folder + "/default-GM.sf2").c_str()));
  MidiDeviceSetSoundFontFile("");
  MidiDeviceSetSoundFontFolder(folder);
  ASSERT_EQ(0u, Open(shortTune));
  const double before = Chime();
  // Without this, silence before and silence after would count as equal loudness. The check below
  // makes sure that the change meets a synthesizer already loaded from the old file, not a fresh
  // load.
  ASSERT_GT(before, 10 * kSilence);
  ASSERT_TRUE(MidiDeviceSynthLoaded());

  GetParam().change(folder);
  EXPECT_NEAR(Chime(), before, before * 0.05);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, SoundFontChangeTest,
    ::testing::Values(
        SoundFontChange{"link_pointed_elsewhere",
                        [](const std::string& folder) {
                          std::filesystem::remove(folder + "/default-GM.sf2");
                          std::filesystem::create_symlink(folder + "/other.sf2", folder + "/default-GM.sf2");
                        }},
        SoundFontChange{"file_renamed_over",
                        [](const std::string& folder) {
                          // The link keeps its text and its target keeps its name; only the file
                          // behind that name is another.
                          std::filesystem::rename(folder + "/other.sf2", folder + "/original.sf2");
                        }},
        SoundFontChange{"rewritten_in_place",
                        [](const std::string& folder) {
                          WriteFile(folder + "/original.sf2", ReadFile(folder + "/other.sf2"));
                        }},
        SoundFontChange{"removed_and_the_next_found",
                        [](const std::string& folder) {
                          // Both go: with original.sf2 left, the search could find the old samples
                          // again.
                          std::filesystem::remove(folder + "/default-GM.sf2");
                          std::filesystem::remove(folder + "/original.sf2");
                        }}),
    [](const ::testing::TestParamInfo<SoundFontChange>& info) { return std::string(info.param.name); });

}  // namespace
