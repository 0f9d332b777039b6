#include "platform/mididevice.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <utility>
#include <vector>

#include "platform/winconst.h"
#include "sound/testmidi.h"
#include "tests/sound/soundtest.h"

namespace {

// A window that keeps the MM_MCINOTIFY notices it receives as (code, device).
class NoticeWindow {
 public:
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
    recording.RenderUntil([] { return !MidiDeviceAudioOpen(); }, 10000);
  }

  MCIERROR Open(const std::string& file) {
    TMciOpenParms open;
    open.ElementName = file;
    MCIERROR result = mciSendCommand(0, MCI_OPEN, MCI_WAIT | MCI_OPEN_ELEMENT, &open);
    if (result == 0) device = open.DeviceId;
    return result;
  }
  MCIERROR Play(HWND callback) {
    TMciPlayParms play;
    play.Callback = callback;
    return mciSendCommand(device, MCI_PLAY, MCI_NOTIFY, &play);
  }
  MCIERROR Close() {
    TMciGenericParms close;
    MCIERROR result = mciSendCommand(device, MCI_CLOSE, MCI_WAIT, &close);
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
  EXPECT_NEAR(recording.Rms(0, 500), first, first * 0.05);
  recording.RenderUntil([] { return !MidiDeviceAudioOpen(); }, 10000);

  // Without a soundfont there is nothing to load ahead.
  ASSERT_EQ(0u, Close());
  MidiDeviceSetSoundFontFile(TestHome() + "/none.sf2");
  EXPECT_FALSE(MidiDevicePrepare());
  EXPECT_FALSE(MidiDeviceSynthLoaded());
  MidiDeviceSetSoundFontFile(kTestSoundFont);
}

TEST_F(MidiDeviceTest, ClosingWhilePlayingAborts) {
  ASSERT_EQ(0u, Open(shortTune));
  ASSERT_EQ(0u, Play(window.Handle()));
  recording.Render(500);
  MCIDEVICEID closed = device;
  ASSERT_EQ(0u, Close());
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
  EXPECT_EQ(MCIERR_UNRECOGNIZED_COMMAND, mciSendCommand(device, MCI_PLAY, 0, &generic));
  EXPECT_EQ(MCIERR_INVALID_DEVICE_ID, mciSendCommand(MCIDEVICEID(device + 1), MCI_CLOSE, MCI_WAIT, &generic));
  TMciPlayParms play;
  EXPECT_EQ(MCIERR_UNSUPPORTED_FUNCTION, mciSendCommand(device, MCI_PLAY, MCI_WAIT, &play));
  ASSERT_EQ(0u, Close());
  EXPECT_EQ(MCIERR_INVALID_FILE, Open(TestHome()));
}

TEST_F(MidiDeviceTest, RendersNothingWhileNoStreamIsOpen) {
  recording.Render(200);
  EXPECT_EQ(0.0, recording.Rms(0, 200));
  // Whole blocks of the synthesizer: the time stays within one of them.
  EXPECT_NEAR(200, recording.Ms(), 2);
}

// The test soundfont with a comment added to its INFO list: the same
// instruments, but every sample lies elsewhere in the file, so samples read
// at the old places give other sound.
std::string ShiftedSoundFont() {
  std::string bytes = ReadFile(kTestSoundFont);
  auto le32 = [&](std::size_t at) {
    return std::uint32_t(std::uint8_t(bytes[at])) | std::uint32_t(std::uint8_t(bytes[at + 1])) << 8 |
           std::uint32_t(std::uint8_t(bytes[at + 2])) << 16 | std::uint32_t(std::uint8_t(bytes[at + 3])) << 24;
  };
  auto put32 = [&](std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + std::size_t(i)] = char((value >> (8 * i)) & 0xFF);
  };
  EXPECT_EQ(bytes.compare(0, 4, "RIFF"), 0);
  EXPECT_EQ(bytes.compare(12, 4, "LIST"), 0);
  EXPECT_EQ(bytes.compare(20, 4, "INFO"), 0);
  std::string comment = "ICMT";
  comment += std::string("\xe8\x03\0\0", 4);  // 1000 bytes
  comment += std::string(1000, '\0');
  const std::uint32_t info = le32(16);
  bytes.insert(20 + info, comment);
  put32(16, info + std::uint32_t(comment.size()));
  put32(4, le32(4) + std::uint32_t(comment.size()));
  return bytes;
}

struct SoundFontChange {
  const char* name;
  // Changes folder/default-GM.sf2, beside which lies other.sf2.
  std::function<void(const std::string& folder)> change;
};

void PrintTo(const SoundFontChange& c, std::ostream* os) { *os << c.name; }

class SoundFontChangeTest : public MidiDeviceTest, public ::testing::WithParamInterface<SoundFontChange> {
 protected:
  void TearDown() override {
    MidiDeviceTest::TearDown();
    MidiDeviceSetSoundFontFolder("");
    MidiDeviceSetSoundFontFile(kTestSoundFont);
  }
  // Plays the short tune to its end and the stream's close; gives its
  // first second.
  std::vector<std::int16_t> Chime() {
    recording.Clear();
    EXPECT_EQ(0u, Play(window.Handle()));
    recording.Render(1000);
    std::vector<std::int16_t> audio = recording.Slice(0, 1000);
    EXPECT_GT(recording.Rms(0, 500), 10 * kSilence) << "silent";
    recording.RenderUntil([] { return !MidiDeviceAudioOpen(); }, 10000);
    return audio;
  }
};

// The soundfont changes while the synthesizer stays loaded between chimes
// (as installing or removing a soundfont package does): the next chime
// sounds as a synthesizer loaded afresh from what is there then.
TEST_P(SoundFontChangeTest, TheNextChimeLoadsTheFileAsItIsThen) {
  const std::string folder = MakeTestFolder(std::string("change-") + GetParam().name);
  const std::string original = folder + "/original.sf2";
  WriteFile(original, ReadFile(kTestSoundFont));
  ASSERT_EQ(0, ::symlink(original.c_str(), (folder + "/default-GM.sf2").c_str()));
  WriteFile(folder + "/other.sf2", ShiftedSoundFont());
  MidiDeviceSetSoundFontFile("");
  MidiDeviceSetSoundFontFolder(folder);
  ASSERT_EQ(0u, Open(shortTune));
  Chime();
  ASSERT_TRUE(MidiDeviceSynthLoaded());

  GetParam().change(folder);
  const std::vector<std::int16_t> after = Chime();

  ASSERT_EQ(0u, Close());
  MidiDeviceSetSoundFontFolder(folder);
  ASSERT_EQ(0u, Open(shortTune));
  EXPECT_TRUE(after == Chime()) << "the chime after the change differs from one of a fresh load";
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
                          WriteFile(folder + "/new.tmp", ShiftedSoundFont());
                          std::filesystem::rename(folder + "/new.tmp", folder + "/original.sf2");
                        }},
        SoundFontChange{"rewritten_in_place",
                        [](const std::string& folder) { WriteFile(folder + "/original.sf2", ShiftedSoundFont()); }},
        SoundFontChange{"removed_and_the_next_found",
                        [](const std::string& folder) {
                          std::filesystem::remove(folder + "/default-GM.sf2");
                          std::filesystem::remove(folder + "/original.sf2");
                        }}),
    [](const ::testing::TestParamInfo<SoundFontChange>& info) { return std::string(info.param.name); });

}  // namespace
