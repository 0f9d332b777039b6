// The score compiler: its notation, its errors and the bytes it writes.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/common/midireader.h"
#include "tools/tunec/midiwriter.h"
#include "tools/tunec/scoreparser.h"

namespace {

// For scores that must parse. A failure is recorded with the parser's message but does not stop
// the test, which goes on with whatever score was filled in.
TScore Compile(const std::string& text) {
  TScore score;
  TScoreParser parser;
  EXPECT_TRUE(parser.Parse(text, score)) << parser.Error();
  return score;
}

// One expected note, in ticks. A Velocity of 0 means the row does not check loudness, which suits
// tests about timing alone.
struct TNoteRow {
  int32_t Tick;
  int32_t Length;
  int Key;
  int Velocity;
};

void ExpectNotes(const TVoice& voice, const std::vector<TNoteRow>& rows) {
  // The assertion leaves only this helper, not the calling test; it keeps the loop from indexing
  // past a voice with too few notes.
  ASSERT_EQ(voice.Notes.size(), rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE("note " + std::to_string(i));
    EXPECT_EQ(voice.Notes[i].Tick, rows[i].Tick);
    EXPECT_EQ(voice.Notes[i].Length, rows[i].Length);
    EXPECT_EQ(voice.Notes[i].Key, rows[i].Key);
    if (rows[i].Velocity != 0) {
      EXPECT_EQ(voice.Notes[i].Velocity, rows[i].Velocity);
    }
  }
}

std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // The extra parentheses keep this from being read as a function declaration. A file that cannot
  // be opened gives an empty string.
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

// Pins the whole file byte for byte. Deltas are variable-length numbers: 0x81 0x70 is 1 * 128 +
// 112 = 240 ticks. The chunk lengths count the events after them, 8 + 6 + 7 + 5 = 26 for the first
// track and 3 + 4 + 3 + 4 = 14 for the voice, so an added event must change its length too.
TEST(TuneCompiler, WritesATinyScoreToKnownBytes) {
  const TScore score = Compile("tempo 120\nkey G\n[chimes]\nbell: f q C5\nring 0.5s\n");
  ASSERT_EQ(score.Parts.size(), 1u);
  // Written out by hand from the MIDI file format: 120 ticks a quarter at
  // 500,000 microseconds, so the 0.5 s ring is 120 ticks after the note.
  const std::vector<uint8_t> expected = {
      'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 2, 0, 120,
      'M', 'T', 'r', 'k', 0, 0, 0, 26,
      0x00, 0xFF, 0x58, 0x04, 4, 2, 24, 8,     // 4/4, 24 clocks a click
      0x00, 0xFF, 0x59, 0x02, 1, 0,            // G major
      0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,  // 500,000 us a quarter
      0x81, 0x70, 0xFF, 0x2F, 0x00,            // ends at 240
      'M', 'T', 'r', 'k', 0, 0, 0, 14,
      0x00, 0xC0, 14,                          // tubular bells
      0x00, 0x90, 72, 96,                      // C5, f
      0x78, 72, 0,                             // released by running status
      0x78, 0xFF, 0x2F, 0x00,
  };
  EXPECT_EQ(TMidiWriter::Write(score.Parts[0], score.TicksPerQuarter), expected);
}

TEST(TuneCompiler, DampOffHoldsTheSustainPedalThroughThePart) {
  const TScore score = Compile("tempo 120\ndamp off\n[chimes]\nbell: f q C5\nring 0.5s\n");
  // The pedal goes down after the instrument, before the strike, and is
  // never lifted: the note keeps its written release.
  const std::vector<uint8_t> voice = {
      'M', 'T', 'r', 'k', 0, 0, 0, 18,
      0x00, 0xC0, 14,
      0x00, 0xB0, 64, 127,                     // sustain pedal down
      0x00, 0x90, 72, 96,
      0x78, 72, 0,
      0x78, 0xFF, 0x2F, 0x00,
  };
  const std::vector<uint8_t> bytes = TMidiWriter::Write(score.Parts[0], score.TicksPerQuarter);
  // Must hold before the tail is cut out below, or the iterator would step back past the
  // beginning. Only the voice track is compared, since the pedal belongs there.
  ASSERT_GE(bytes.size(), voice.size());
  EXPECT_EQ(std::vector<uint8_t>(bytes.end() - std::ptrdiff_t(voice.size()), bytes.end()), voice);
}

TEST(TuneCompiler, DampInSecondsCapsTheRingAndLevelScalesTheStrikes) {
  // 120 ticks a second at tempo 60: a 1.5 s damp is 180 ticks, cut short by
  // a new strike of the key and by the part's end; 1.5 dB louder is velocity
  // times 10^(1.5/40), -20 dB times 10^(-20/40).
  const TScore score = Compile(
      "damp 1.5s\n[intro]\nlevel 1.5dB\nb: mf C4 e C4 q E4 w G4 h r\n"
      "[chimes]\nlevel -20dB\nb: mf C4\nring 0.25s\n");
  // mf is 80, and 80 * 10^(1.5/40) rounds to 87. The first C would ring 180 ticks but is struck
  // again at 120. The damp replaces the written length both ways: the eighth C grows from 60 to
  // 180, the whole G shrinks from 480 to 180.
  ExpectNotes(score.Parts[0].Voices[0],
              {{0, 120, 60, 87}, {120, 180, 60, 87}, {180, 180, 64, 87}, {300, 180, 67, 87}});
  EXPECT_FALSE(score.Parts[0].Voices[0].Pedal);
  // 80 * 10^(-20/40) is 25. The quarter's 120 ticks and the 0.25 s ring of 30 end the part at 150,
  // before the 180 of the file-wide damp.
  ExpectNotes(score.Parts[1].Voices[0], {{0, 150, 60, 25}});
  EXPECT_EQ(score.Parts[1].End, 150) << "the part's end damps the note first";
}

TEST(TuneCompiler, LengthsDotsTripletsAndTies) {
  // With 192 ticks a quarter: w is 768, h. is 384 + 192 = 576, e3 is two thirds of 96 = 64, q+e is
  // 192 + 96 = 288, and s. is 48 + 24 = 72. The rest names no length and takes the 72 before it.
  const TScore score = Compile("ticks 192\n[intro]\nb: w C4 h. D4 e3 E4 q+e F4 s. G4 r\n");
  const TVoice& voice = score.Parts[0].Voices[0];
  ExpectNotes(voice, {{0, 768, 60, 0}, {768, 576, 62, 0}, {1344, 64, 64, 0}, {1408, 288, 65, 0},
                      {1696, 72, 67, 0}});
  // A closing rest adds no note but still moves the end of the voice, and with it that of the
  // part.
  EXPECT_EQ(voice.End, 1768 + 72);
  EXPECT_EQ(score.Parts[0].End, voice.End);
}

TEST(TuneCompiler, LoudnessIsStickyAndAccentsStrikeHarder) {
  // The first note has no mark and gets 80. An accent adds 16, so pp at 36 becomes 52, while 127
  // stays at 127, the highest velocity MIDI allows.
  const TScore score = Compile("[chimes]\nb: C4 pp C4 C4> v127 D4> ff E4\n");
  ExpectNotes(score.Parts[0].Voices[0],
              {{0, 120, 60, 80}, {120, 120, 60, 36}, {240, 120, 60, 52}, {360, 120, 62, 127}, {480, 120, 64, 112}});
}

TEST(TuneCompiler, ChordsStrikeTogetherAndLetRingNotesHoldUntilStruckAgain) {
  const TScore score = Compile("[chimes]\nb: [C4~ E4] D4 C4~ h E4\n");
  // The first C rings until the second strikes it; the second rings to the
  // end of the part.
  ExpectNotes(score.Parts[0].Voices[0],
              {{0, 240, 60, 0}, {0, 120, 64, 0}, {120, 120, 62, 0}, {240, 360, 60, 0}, {360, 240, 64, 0}});
  // The note lengths cannot show which event comes first at tick 240, so the written file is read
  // back. If the new strike came before the old release, that release would silence it at once.
  TMidiReader midi;
  ASSERT_TRUE(midi.Read(TMidiWriter::Write(score.Parts[0], score.TicksPerQuarter))) << midi.Error();
  std::vector<std::string> atRestrike;
  // Track 0 holds only the time, key and tempo events; the first voice is track 1.
  for (const TMidiEvent& event : midi.Tracks[1])
    if (event.Tick == 240 && event.Data.size() == 2 && event.Data[0] == 60)
      atRestrike.push_back(event.IsNoteOn() ? "on" : "off");
  EXPECT_EQ(atRestrike, (std::vector<std::string>{"off", "on"})) << "the old C is released first";
}

TEST(TuneCompiler, VoicesInstrumentsAndPartSettings) {
  // The part settings override those at the top of the file for the intro alone. Voice a is given
  // on two lines, with b between them, and has to go on where it stopped.
  const TScore score = Compile(
      "tempo 60\nkey D\ninstrument celesta\n"
      "[intro]\ntempo 120\nkey Bbm\ntime 6/8\n"
      "a: C4 @vibraphone D4\nb: @glockenspiel E4\na: F#4 # a sharp, then a comment\n"
      "[chimes] # the stroke\nbell: C4\nring 2.1s\n");
  ASSERT_EQ(score.Parts.size(), 2u);
  const TPart& intro = score.Parts[0];
  EXPECT_EQ(intro.Kind, TPartKind::Intro);
  EXPECT_EQ(intro.QuarterMicros, 500000u);
  // B flat minor has five flats, which are counted as negative sharps.
  EXPECT_EQ(intro.Sharps, -5);
  EXPECT_TRUE(intro.Minor);
  EXPECT_EQ(intro.Numerator, 6);
  EXPECT_EQ(intro.Denominator, 8);
  ASSERT_EQ(intro.Voices.size(), 2u);
  EXPECT_EQ(intro.Voices[0].Channel, 0);
  EXPECT_EQ(intro.Voices[1].Channel, 1);
  // F#4 starts at 240, right after the first line of voice a. Its # belongs to the note, while the
  // one after a space opens a comment.
  ExpectNotes(intro.Voices[0], {{0, 120, 60, 0}, {120, 120, 62, 0}, {240, 120, 66, 0}});
  ASSERT_EQ(intro.Voices[0].Programs.size(), 2u);
  EXPECT_EQ(intro.Voices[0].Programs[0].Program, 8);
  // The change to vibraphone falls on the tick of the note it precedes; the celesta before it
  // comes from the top of the file.
  EXPECT_EQ(intro.Voices[0].Programs[1].Tick, 120);
  EXPECT_EQ(intro.Voices[0].Programs[1].Program, 11);
  ASSERT_EQ(intro.Voices[1].Programs.size(), 1u) << "an instrument before the first note replaces the default";
  EXPECT_EQ(intro.Voices[1].Programs[0].Program, 9);

  const TPart& chimes = score.Parts[1];
  EXPECT_EQ(chimes.Kind, TPartKind::Chimes);
  EXPECT_EQ(chimes.QuarterMicros, 1000000u) << "part settings do not carry over";
  EXPECT_EQ(chimes.Sharps, 2);
  EXPECT_FALSE(chimes.Minor);
  EXPECT_EQ(chimes.End, 120 + 252) << "2.1 s at one second a quarter";
}

TEST(TuneCompiler, FaultsNameTheirLine) {
  struct TCase {
    const char* Name;
    const char* Score;
    int Line;
    // A piece of the message is enough, so the rest of the wording may change without touching the
    // table.
    const char* Message;
  } cases[] = {
      {"unknown token", "[chimes]\nb: q C4 H4\n", 2, "'H4' is neither a note, a length, a loudness nor a rest"},
      {"note beyond MIDI", "[chimes]\nb: A9\n", 2, "'A9' is no note"},
      {"bar line off the bar", "time 3/4\n[intro]\nt: q C4 D4 | E4\n", 3, "bar line 2 beats into bar 1 (a bar has 3)"},
      {"open chord", "[chimes]\nb: [C4 E4\n", 2, "chord not closed"},
      {"key twice in a chord", "[chimes]\nb: [C4 C4]\n", 2, "'C4' twice in a chord"},
      {"part twice", "[chimes]\nb: C4\n[chimes]\n", 3, "part [chimes] given twice"},
      {"unknown part", "[coda]\n", 1, "unknown part [coda]"},
      {"voice before a part", "\nb: C4\n", 2, "voice line before the first part heading"},
      {"fifth voice", "[intro]\na: C4\nb: C4\nc: C4\nd: C4\ne: C4\n", 6, "at most four voices"},
      {"tempo after notes", "[intro]\nb: C4\ntempo 90\n", 3, "tempo must come before the first voice line"},
      {"ticks inside a part", "[intro]\nticks 192\n", 2, "ticks belongs to the whole file"},
      {"ticks not 120 or 192", "ticks 96\n", 1, "ticks '96': use 120 or 192"},
      {"instrument not a bell", "instrument kazoo\n", 1, "instrument 'kazoo'"},
      {"unknown setting", "volume 3\n", 1, "'volume' is neither a setting"},
      {"ring without seconds", "[chimes]\nb: C4\nring 2\n", 3, "ring '2': give seconds"},
      {"tempo out of range", "tempo 400\n", 1, "tempo '400'"},
      {"empty part", "[intro]\n\n[chimes]\nb: C4\n", 1, "part [intro] has no notes"},
      {"no part at all", "tempo 90\n", 1, "no part"},
      {"damp neither on, off nor seconds", "damp loose\n", 1, "damp 'loose': on, off or seconds"},
      {"damp after the notes", "[chimes]\nb: C4\ndamp off\n", 3, "damp must come before the first voice line"},
      {"level without dB", "level 3\n", 1, "level '3': -20dB to 20dB"},
      {"level with two decimals", "level 1.25dB\n", 1, "level '1.25dB'"},
      {"level out of range", "[chimes]\nlevel -30dB\n", 2, "level '-30dB'"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // A fresh score and parser for each case, so that no fault carries over into the next.
    TScore score;
    TScoreParser parser;
    EXPECT_FALSE(parser.Parse(c.Score, score));
    EXPECT_EQ(parser.ErrorLine(), c.Line);
    EXPECT_NE(parser.ErrorMessage().find(c.Message), std::string::npos) << parser.ErrorMessage();
    // rfind from position 0 finds the prefix only at the very start, which makes this a
    // starts-with test.
    EXPECT_EQ(parser.Error().rfind("line " + std::to_string(c.Line) + ": ", 0), 0u) << parser.Error();
  }
}

// Runs the built command itself through the shell, so exit status, error text and files on disk
// are tested together. The output prefix is 0 for intro, 1 for chimes and 2 for dong.
TEST(TuneCompiler, CommandWritesOnePartFilePerPartNamedAfterTheScore) {
  const std::filesystem::path scratch = TUNES_SCRATCH_DIR;
  // Clears what an interrupted run may have left, since stale files would upset the existence
  // checks below.
  std::filesystem::remove_all(scratch);
  std::filesystem::create_directories(scratch / "out");
  const std::filesystem::path good = scratch / "Air II.tune";
  const std::filesystem::path bad = scratch / "Broken.tune";
  // The temporary stream closes at the end of the statement, so the score is on disk before the
  // command reads it.
  std::ofstream(good) << "[intro]\nb: C4 D4 E4 F4\n[dong]\nb: C4 C4\n";
  std::ofstream(bad) << "[chimes]\nb: C4 Q4\n";
  const auto run = [&](const std::filesystem::path& score) {
    // The quotes keep a name with a space, such as Air II, in one argument. Each run overwrites
    // the errors file, so it holds the messages of the latest one only.
    const std::string command = "'" + std::string(TUNEC_PATH) + "' '" + score.string() + "' '" +
                                (scratch / "out").string() + "' 2> '" + (scratch / "errors").string() + "'";
    return std::system(command.c_str());
  };

  // The score has no chimes part, so the command has to delete this file, or an outdated part
  // would stay beside the new ones.
  std::ofstream(scratch / "out" / "1Air II.mid") << "left from a score that had chimes";
  EXPECT_EQ(run(good), 0);
  EXPECT_TRUE(std::filesystem::exists(scratch / "out" / "0Air II.mid"));
  EXPECT_FALSE(std::filesystem::exists(scratch / "out" / "1Air II.mid"));
  EXPECT_TRUE(std::filesystem::exists(scratch / "out" / "2Air II.mid"));

  EXPECT_NE(run(bad), 0);
  EXPECT_NE(ReadText(scratch / "errors").find("Broken.tune:2: error: 'Q4'"), std::string::npos)
      << ReadText(scratch / "errors");
  // A score with a fault must leave no part file behind.
  EXPECT_FALSE(std::filesystem::exists(scratch / "out" / "1Broken.mid"));
  std::filesystem::remove_all(scratch);
}
