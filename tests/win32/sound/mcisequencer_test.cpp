// The MIDI sequencer device and the player over the system's MCI sequencer,
// heard by the test-only MIDI mapper that writes down every message it is
// sent (tests/win32/fakemidimap): the notices, and what was played, note by
// note, against the file. Real time: the files are short.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "clock/fasttimer.h"
#include "clock/tocsal.h"
#include "clock/tocsalprobe.h"
#include "platform/application.h"
#include "platform/bitmap.h"
#include "platform/messages.h"
#include "platform/mididevice.h"
#include "platform/midisubstitutes.h"
#include "platform/ticks.h"
#include "platform/win32/specialfolders.h"
#include "platform/win32/system/nativetray.h"
#include "platform/winconst.h"
#include "resources/carrier.h"
#include "sound/playmidi.h"
#include "sound/testmidi.h"
#include "support/datafolders.h"
#include "tests/common/midireader.h"
#include "tests/common/testfiles.h"
#include "tests/common/testhome.h"

namespace fs = std::filesystem;

namespace {

// The test tune: its last note ends at 5.25 s.
constexpr std::uint32_t TuneMs = 5250;
// How far a note may be from where the file puts it.
constexpr int NoteToleranceMs = 100;

struct TNote {
  std::int64_t at;  // milliseconds
  int status, key;  // a note-on of key on the channel of status
};

bool operator==(const TNote& a, const TNote& b) { return a.status == b.status && a.key == b.key; }
void PrintTo(const TNote& note, std::ostream* out) {
  *out << "note-on " << std::hex << note.status << std::dec << " " << note.key << " at " << note.at << " ms";
}

std::string ReadBytes(const std::string& file) {
  std::ifstream in(SystemPath(file), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string& file, const std::string& bytes) {
  std::ofstream(SystemPath(file), std::ios::binary | std::ios::trunc) << bytes;
}

// The note-ons of a standard MIDI file at their times from its start, with
// every tempo change of every track applied.
std::vector<TNote> FileNotes(const std::string& bytes) {
  TMidiReader reader;
  EXPECT_TRUE(reader.Read(std::vector<std::uint8_t>(bytes.begin(), bytes.end()))) << reader.Error();
  std::map<std::uint32_t, std::uint32_t> tempos{{0, 500000}};
  for (const auto& track : reader.Tracks)
    for (const TMidiEvent& event : track)
      if (event.Status == 0xFF && event.Meta == 0x51 && event.Data.size() == 3)
        tempos[event.Tick] = (event.Data[0] << 16) | (event.Data[1] << 8) | event.Data[2];
  auto ms = [&](std::uint32_t tick) {
    double micros = 0;
    for (auto it = tempos.begin(); it != tempos.end() && it->first < tick; ++it) {
      auto next = std::next(it);
      const std::uint32_t end = next == tempos.end() ? tick : std::min(tick, next->first);
      micros += double(end - it->first) * it->second / reader.Division;
    }
    return std::int64_t(micros / 1000 + 0.5);
  };
  std::vector<TNote> notes;
  for (const TMidiEvent& event : reader.Notes()) notes.push_back({ms(event.Tick), event.Status, event.Data[0]});
  std::stable_sort(notes.begin(), notes.end(), [](const TNote& a, const TNote& b) { return a.at < b.at; });
  return notes;
}

// A bell ringing on: one note, let go after 3 s (480 ticks a quarter at
// 120 a minute).
std::string RingingBytes() {
  return std::string("MThd\0\0\0\6\0\0\0\1\x01\xE0"
                     "MTrk\0\0\0\x10"
                     "\0\xC0\x0E" "\0\x90\x3C\x64" "\x96\x40\x80\x3C\0" "\0\xFF\x2F\0",
                     36);
}

class MciTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    home_ = ProcessTestHome("win32sound");
    log_ = home_ + "/midimap.log";
    tune_ = home_ + "/tune.mid";
    SetTestEnv("FAKEMIDIMAP_LOG", log_);
    WriteBytes(tune_, TestMidiBytes());
    // The data folder, and with it the chime file, below a user name of
    // letters beyond any code page's.
    const std::string user = home_ + "/J\xC3\xBCrgen \xE6\x97\xA5\xE6\x9C\xAC";
    fs::create_directories(SystemPath(user));
    SetSpecialFolderRoot(user);
  }

  void SetUp() override {
    // The check opens the mapper, which the test mapper writes down; the
    // system's own (or none) leaves the log empty.
    MidiDeviceShutdown();
    fs::remove(log_);
    if (!MidiDevicePrepare() || Log().empty())
      GTEST_SKIP() << "the test MIDI mapper is not in use (midimap.dll beside the program, WINEDLLOVERRIDES=midimap=n)";
    fs::remove(log_);
  }

  void TearDown() override { MidiDeviceShutdown(); }

  struct TLine {
    std::int64_t at;
    std::string what;
    int status = 0, data1 = 0, data2 = 0;
  };
  static std::vector<TLine> Log() {
    std::vector<TLine> lines;
    std::ifstream in(log_);
    std::string text;
    while (std::getline(in, text)) {
      std::istringstream fields(text);
      TLine line;
      fields >> line.at >> line.what;
      if (line.what == "data") fields >> std::hex >> line.status >> line.data1 >> line.data2;
      lines.push_back(line);
    }
    return lines;
  }
  // What the mapper heard: the note-ons, at their ticks.
  static std::vector<TNote> HeardNotes() {
    std::vector<TNote> notes;
    for (const TLine& line : Log())
      if (line.what == "data" && (line.status & 0xF0) == 0x90 && line.data2 > 0)
        notes.push_back({line.at, line.status, line.data1});
    return notes;
  }

  template <typename Done>
  static bool WaitFor(Done done, std::uint32_t ms) {
    const std::uint32_t start = GetTickCount();
    while (!done()) {
      if (GetTickCount() - start > ms) return false;
      MidiDeviceRenderMs(10);
      Application()->ProcessMessages();
      Sleep(5);
    }
    return true;
  }

  static void Wait(std::uint32_t ms) { WaitFor([] { return false; }, ms); }

  // Heard notes against the file's, each at from + its time in the file.
  static void ExpectNotes(const std::vector<TNote>& heard, const std::vector<TNote>& file, std::int64_t from) {
    ASSERT_EQ(heard, file);
    for (std::size_t i = 0; i < heard.size(); ++i)
      EXPECT_NEAR(double(heard[i].at - from), double(file[i].at), NoteToleranceMs) << "note " << i;
  }

  static std::string home_, log_, tune_;
};

std::string MciTest::home_, MciTest::log_, MciTest::tune_;

// A window of the program's own that writes down the notices it is sent.
struct TNoticeRecorder {
  struct TNotice {
    std::uintptr_t code;
    std::intptr_t device;
    std::uint32_t at;
  };
  TNoticeRecorder() {
    wnd = AllocateHWnd([this](TMessage& m) {
      if (m.Msg == MM_MCINOTIFY) notices.push_back({m.WParam, m.LParam, GetTickCount()});
    });
  }
  ~TNoticeRecorder() { DeallocateHWnd(wnd); }
  std::vector<std::uintptr_t> Codes() const {
    std::vector<std::uintptr_t> codes;
    for (const TNotice& n : notices) codes.push_back(n.code);
    return codes;
  }
  HWND wnd = nullptr;
  std::vector<TNotice> notices;
};

MCIERROR Open(const std::string& file, MCIDEVICEID& id) {
  TMciOpenParms parms;
  parms.ElementName = file;
  const MCIERROR result = mciSendCommand(0, MCI_OPEN, MCI_WAIT | MCI_OPEN_ELEMENT, &parms);
  id = parms.DeviceId;
  return result;
}

MCIERROR Play(MCIDEVICEID id, HWND notify) {
  TMciPlayParms parms;
  parms.Callback = notify;
  return mciSendCommand(id, MCI_PLAY, MCI_NOTIFY, &parms);
}

MCIERROR Close(MCIDEVICEID id) {
  TMciGenericParms parms;
  return mciSendCommand(id, MCI_CLOSE, MCI_WAIT, &parms);
}

}  // namespace

// Every play with a notice hears of its end exactly once, and with the
// device it was about: the end of the file, a close that cut it off, or a
// newer play that took the notice over.
TEST_F(MciTest, EachPlayIsToldHowItEnded) {
  const struct {
    const char* name;
    bool closeEarly, secondPlay;
    std::vector<std::uintptr_t> first, second;
  } rows[] = {
      {"played to the end", false, false, {MCI_NOTIFY_SUCCESSFUL}, {}},
      {"closed while playing", true, false, {MCI_NOTIFY_ABORTED}, {}},
      {"a new play while playing", false, true, {MCI_NOTIFY_SUPERSEDED}, {MCI_NOTIFY_SUCCESSFUL}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TNoticeRecorder first, second;
    MCIDEVICEID id = 0;
    ASSERT_EQ(Open(tune_, id), 0u);
    const std::uint32_t started = GetTickCount();
    ASSERT_EQ(Play(id, first.wnd), 0u);
    Wait(600);
    if (row.secondPlay) {
      ASSERT_EQ(Play(id, second.wnd), 0u);
    }
    if (row.closeEarly) {
      ASSERT_EQ(Close(id), 0u);
    }
    WaitFor([&] { return first.notices.size() + second.notices.size() >= row.first.size() + row.second.size(); },
            TuneMs + 3000);
    Wait(300);  // nothing more comes
    EXPECT_EQ(first.Codes(), row.first);
    EXPECT_EQ(second.Codes(), row.second);
    for (const auto* recorder : {&first, &second})
      for (const auto& notice : recorder->notices) EXPECT_EQ(notice.device, id);
    const auto& last = row.secondPlay ? second : first;
    if (!last.notices.empty() && last.notices.back().code == MCI_NOTIFY_SUCCESSFUL) {
      EXPECT_NEAR(double(last.notices.back().at - started), TuneMs, 500) << "told at the end of the file";
    }
    if (!row.closeEarly) {
      EXPECT_EQ(Close(id), 0u);
    }
    EXPECT_EQ(Close(id), MCIERR_INVALID_DEVICE_ID) << "closed once only";
  }
}

// The test tune, as the player plays it: every note on time, the end told.
TEST_F(MciTest, ThePlayerPlaysTheTestTuneToItsEnd) {
  TPlayMidi player;
  const std::uint32_t started = GetTickCount();
  ASSERT_TRUE(player.PlayFile(tune_, true));
  EXPECT_TRUE(player.Playing);
  ASSERT_TRUE(WaitFor([&] { return !player.Playing; }, TuneMs + 3000)) << "the end was never told";
  EXPECT_NEAR(double(GetTickCount() - started), TuneMs, 500);
  EXPECT_TRUE(player.Opened) << "the device stays open after the end";
  const std::vector<TNote> file = FileNotes(TestMidiBytes());
  ASSERT_EQ(file.size(), 4u);
  const std::vector<TNote> heard = HeardNotes();
  ASSERT_FALSE(heard.empty());
  ExpectNotes(heard, file, heard.front().at);
  EXPECT_NEAR(double(heard.front().at - started), 0, NoteToleranceMs) << "the first note at once";
  // Program 14 (tubular bells) on channel 1 before the first note.
  const std::vector<TLine> lines = Log();
  auto program = std::find_if(lines.begin(), lines.end(), [](const TLine& l) { return l.status == 0xC0; });
  ASSERT_NE(program, lines.end());
  EXPECT_EQ(program->data1, 14);
  EXPECT_LE(program->at, heard.front().at);
}

// A sounding file goes on unless restarted; a restart starts the new file
// as soon as the one before has let the synthesizer go (under Wine its
// close waits for its next event, on its own thread); a stop silences it
// and closes the device.
TEST_F(MciTest, ThePlayerRestartsAndStops) {
  TPlayMidi player;
  player.Stop();  // closed: nothing happens
  EXPECT_FALSE(player.Opened);
  ASSERT_TRUE(player.PlayFile(tune_, true));
  Wait(900);
  EXPECT_FALSE(player.PlayFile(tune_, false)) << "a sounding file is not interrupted";
  EXPECT_TRUE(player.Playing);
  ASSERT_TRUE(player.PlayFile(tune_, true));
  EXPECT_TRUE(player.Playing);
  ASSERT_TRUE(WaitFor([&] { return HeardNotes().size() == 3; }, 2000)) << "the restart was never heard";
  Wait(300);
  const std::uint32_t stopped = GetTickCount();
  player.Stop();
  EXPECT_FALSE(player.Playing);
  EXPECT_FALSE(player.Opened);
  Wait(1500);  // the next note would have come at 750 ms
  EXPECT_FALSE(player.Playing) << "an aborted play's notice ends nothing";
  const std::vector<TNote> heard = HeardNotes();
  // The first note, the second 750 ms later, then the restart's first.
  ASSERT_EQ(heard.size(), 3u);
  EXPECT_EQ(heard[1].key, 86);
  EXPECT_EQ(heard[2].key, 79);
  for (const TNote& note : heard) EXPECT_LT(note.at, stopped);
  const std::vector<TLine> lines = Log();
  auto closed = std::find_if(lines.begin(), lines.end(), [](const TLine& l) { return l.what == "close"; });
  ASSERT_NE(closed, lines.end());
  EXPECT_NEAR(double(heard[2].at - closed->at), 0, NoteToleranceMs) << "the new file starts as the old one is closed";
  // The sounding note was let go.
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const TLine& l) {
    return l.at >= stopped && (l.what == "reset" || (l.what == "data" && (l.status & 0xF0) == 0x90 && l.data2 == 0));
  }));
}

// With a synthesizer that takes one client at a time, a restart of a
// ringing sequence is heard once the sequence before is closed: the
// synthesizer never refuses the new one.
TEST_F(MciTest, ARestartWaitsForTheSynthesizerOfTheSequenceBefore) {
  SetTestEnv("FAKEMIDIMAP_ONE_CLIENT", "1");
  const std::string file = home_ + "/ringing.mid";
  WriteBytes(file, RingingBytes());
  TPlayMidi player;
  ASSERT_TRUE(player.PlayFile(file, true));
  Wait(300);
  ASSERT_TRUE(player.PlayFile(tune_, true));
  const bool heard = WaitFor([&] { return HeardNotes().size() == 2; }, 5000);
  player.Stop();
  Wait(500);
  UnsetTestEnv("FAKEMIDIMAP_ONE_CLIENT");
  ASSERT_TRUE(heard) << "the restart was never heard";
  const std::vector<TLine> lines = Log();
  EXPECT_TRUE(std::none_of(lines.begin(), lines.end(), [](const TLine& l) { return l.what == "refused"; }));
  EXPECT_EQ(HeardNotes()[1].key, 79);
}

// A stop of a sequence whose next event is far off (a bell ringing on)
// returns before the system has closed the sequence, which happens on the
// sequence's own thread at that event; the file the device read goes with it.
TEST_F(MciTest, AStopDoesNotWaitForTheSequencesNextEvent) {
  const std::string file = home_ + "/ringing.mid";
  WriteBytes(file, RingingBytes());
  auto closed = [] {
    const std::vector<TLine> lines = Log();
    return std::any_of(lines.begin(), lines.end(), [](const TLine& l) { return l.what == "close"; });
  };
  auto copies = [] {
    std::size_t n = 0;
    for (const auto& entry : fs::directory_iterator(fs::temp_directory_path()))
      n += entry.path().filename().string().rfind("Tocsal-" + std::to_string(win32::CurrentProcessId()) + "-", 0) == 0;
    return n;
  };
  TPlayMidi player;
  ASSERT_TRUE(player.PlayFile(file, true));
  Wait(300);
  ASSERT_EQ(HeardNotes().size(), 1u);
  EXPECT_EQ(copies(), 1u) << "the device reads a copy";
  player.Stop();
  EXPECT_FALSE(player.Opened);
  EXPECT_FALSE(closed()) << "the stop waited for the system's close";
  ASSERT_TRUE(WaitFor(closed, 5000)) << "the sequence was never closed";
  EXPECT_TRUE(WaitFor([&] { return copies() == 0; }, 2000)) << "the copy stays";
}

TEST_F(MciTest, AFileTheSequencerCannotOpenFails) {
  const std::string broken = home_ + "/broken.mid";
  WriteBytes(broken, "not a MIDI file at all");
  const struct {
    const char* name;
    std::string file;
  } rows[] = {{"missing", home_ + "/missing.mid"}, {"not MIDI", broken}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    MCIDEVICEID id = 0;
    EXPECT_NE(Open(row.file, id), 0u);
    TPlayMidi player;
    EXPECT_FALSE(player.PlayFile(row.file, true));
    EXPECT_FALSE(player.Playing);
    EXPECT_FALSE(player.Opened);
  }
  MCIDEVICEID id = 0;
  EXPECT_EQ(Open(home_ + "/missing.mid", id), MCIERR_FILE_NOT_FOUND);
  EXPECT_TRUE(HeardNotes().empty());
}

// The scheduler rings one o'clock with the real player: the intro, then one
// stroke, each part written to the chime file in the temp data folder and
// heard note by note as the part has it.
TEST_F(MciTest, TheHourIsRungAsThePartsHaveIt) {
  // The substitute clock runs from 12:59:59.5 with the system's ticks.
  const std::uint32_t t0 = GetTickCount();
  SetLocalTimeSource([t0] {
    const std::int64_t ms = (12 * 3600 + 59 * 60 + 59) * 1000LL + 500 + std::int64_t(GetTickCount() - t0);
    return TLocalTime{2026, 12, 18, int(ms / 3600000 % 24), int(ms / 60000 % 60), int(ms / 1000 % 60), int(ms % 1000)};
  });
  TBitmap carrier;
  ASSERT_TRUE(LoadCarrierBitmap(carrier));
  TTocsal* clock = new TTocsal(nullptr, &carrier);
  Probe(clock).FTimer->SetEnabled(false);  // the test ticks itself, as the timer would
  clock->FStarting = false;
  struct TStart {
    std::uint32_t at;
    std::string part, bytes;
  };
  std::vector<TStart> starts;
  int failures = 0;
  clock->FOnChimeStatus = [&](TObject*, int& value, bool failed) {
    if (failed) failures++;
    else if (value != 0)
      starts.push_back({Probe(clock).FChimeInfo.PlayStart, Probe(clock).FLoadedPart, ReadBytes(Probe(clock).FChimeFile)});
  };
  bool rang = false;
  const std::uint32_t begun = GetTickCount();
  while (GetTickCount() - begun < 30000) {
    clock->TimerTick();
    if (!starts.empty() && !Probe(clock).FChimeInfo.Running) {
      rang = true;
      break;
    }
    WaitFor([] { return false; }, 50);
  }
  const std::string chimeFile = Probe(clock).FChimeFile;
  const std::string lastBytes = ReadBytes(chimeFile);
  clock->Release();
  SetLocalTimeSource({});

  ASSERT_TRUE(rang) << "the chime did not end within 30 s";
  EXPECT_EQ(failures, 0);
  ASSERT_EQ(starts.size(), 2u);
  EXPECT_EQ(starts[0].part, "0WESTMINSTER.MID");
  EXPECT_EQ(starts[1].part, "1WESTMINSTER.MID");
  EXPECT_EQ(chimeFile, DataPath("System\\Critical\\Temp\\") + "TOCSAL.MID");
  EXPECT_NE(chimeFile.find("J\xC3\xBCrgen \xE6\x97\xA5\xE6\x9C\xAC"), std::string::npos) << "below the user's name";
  EXPECT_EQ(lastBytes, starts[1].bytes) << "the chime file holds the part played last";
  EXPECT_FALSE(fs::exists(SystemPath(chimeFile))) << "deleted with the clock";

  // Each part's notes, from its own start.
  const std::vector<TNote> heard = HeardNotes();
  std::vector<TNote> expected;
  std::vector<std::int64_t> from;
  for (const TStart& start : starts)
    for (TNote note : FileNotes(start.bytes)) {
      from.push_back(start.at);
      expected.push_back(note);
    }
  ASSERT_EQ(heard, expected);
  int worst = 0;
  for (std::size_t i = 0; i < heard.size(); ++i) {
    const int error = int(heard[i].at - from[i] - expected[i].at);
    EXPECT_NEAR(error, 0, NoteToleranceMs) << "note " << i;
    worst = std::max(worst, std::abs(error));
  }
  std::printf("%zu notes, the worst %d ms from where the part has it\n", heard.size(), worst);
}
