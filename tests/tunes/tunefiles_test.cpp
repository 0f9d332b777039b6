// Checks the MIDI parts that the build compiles from resources/tunes against
// the chime sets the clock offers and the shape every part must have.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/common/midireader.h"

namespace {

// Each row stands for one to three files: the digit 1 before Name and ".mid" after it gives the
// chime itself, while Intro adds a file with the digit 0 and Dong one with the digit 2. Air II,
// with both flags set, means 0Air II.mid, 1Air II.mid and 2Air II.mid.
struct TExpectedSet {
  const char* Name;
  bool Intro;
  bool Dong;
};

// The chime sets in box order, with the parts each has besides its chimes.
constexpr TExpectedSet Catalogue[] = {
    {"Air II", true, true},
    {"Air", true, false},
    {"Calm Tranquilness", false, false},
    {"Charm II", false, false},
    {"Charm", true, true},
    {"Cheerful", true, false},
    {"Classic", false, false},
    {"Country Peace", false, true},
    {"Elegance II", true, true},
    {"Elegance", false, true},
    {"Enchantment", false, false},
    {"Gentle Grace", false, true},
    {"Gentle Welcome", false, false},
    {"Graceful", false, false},
    {"Harmony II", false, false},
    {"Harmony", true, false},
    {"Melody II", true, true},
    {"Melody", true, false},
    {"Modern Twinkle", false, true},
    {"Muted Tinkle", false, false},
    {"Old Charm", false, true},
    {"Old English II", false, false},
    {"Old English", false, false},
    {"Peaceful Pleasantries", true, true},
    {"Succession II", true, true},
    {"Succession", true, false},
    {"Westminster II", true, false},
    {"Westminster", true, true},
};

const std::vector<std::string> Dials = {"Antique.bmp", "Gem.bmp", "Roman.bmp", "Traditional.bmp"};

// The five changes of the Westminster Quarters in E major, as MIDI keys.
const std::vector<std::vector<int>> Changes = {
    {68, 66, 64, 59}, {64, 68, 66, 59}, {64, 66, 68, 64}, {68, 64, 66, 59}, {59, 66, 68, 64}};

// The 28 sets give 28 chimes, 13 intros and 12 dongs, 53 names in all, and Rustic makes 54. A new
// set or flag in Catalogue changes that sum, so the literal counts in the tests below must change
// with it.
std::vector<std::string> ExpectedParts() {
  std::vector<std::string> names;
  for (const TExpectedSet& set : Catalogue) {
    if (set.Intro) names.push_back(std::string("0") + set.Name + ".mid");
    names.push_back(std::string("1") + set.Name + ".mid");
    if (set.Dong) names.push_back(std::string("2") + set.Name + ".mid");
  }
  names.push_back("2Rustic.mid");  // a dong without a set: never listed
  std::sort(names.begin(), names.end());
  return names;
}

// The order in which a directory is iterated is unspecified, so the names are sorted before
// anything compares them. Entries are not filtered: a stray file in the folder counts as a part
// and fails the comparison with the catalogue.
std::vector<std::string> GeneratedParts() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(TUNES_MID_DIR))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Binary mode keeps the bytes as they are on systems that would translate line ends in text mode.
// A file that can't be opened yields an empty vector.
std::vector<uint8_t> Load(const std::string& name) {
  std::ifstream in(std::filesystem::path(TUNES_MID_DIR) / name, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// EXPECT_TRUE is used because gtest's ASSERT macros need a function that returns void. After a
// failed read the reader is still returned, so callers check that tracks or keys exist before they
// index them.
TMidiReader Read(const std::string& name) {
  TMidiReader reader;
  EXPECT_TRUE(reader.Read(Load(name))) << name << ": " << reader.Error();
  return reader;
}

std::vector<int> Keys(const TMidiReader& midi) {
  std::vector<int> keys;
  for (const TMidiEvent& note : midi.Notes()) keys.push_back(note.Data[0]);
  return keys;
}

// One tempo is applied to the whole part. With 500000 microseconds to the quarter and a division
// of 120, tick 240 is 240 * 500000 / 1e6 / 120 = 1 second.
double Seconds(const TMidiReader& midi, uint32_t tick) {
  return double(tick) * midi.QuarterMicros() / 1e6 / midi.Division;
}

// Changes are numbered from 1, so each number must lie between 1 and 5. Concat({4, 5}) gives the
// eight keys 68, 64, 66, 59, 59, 66, 68, 64.
std::vector<int> Concat(std::initializer_list<int> changes) {
  std::vector<int> keys;
  for (int change : changes) keys.insert(keys.end(), Changes[change - 1].begin(), Changes[change - 1].end());
  return keys;
}

}  // namespace

TEST(TuneFiles, PartsAreExactlyThoseOfTheCatalogue) {
  const std::vector<std::string> expected = ExpectedParts();
  EXPECT_EQ(expected.size(), 54u);
  EXPECT_EQ(GeneratedParts(), expected);
}

// A space (0x20) sorts before a full stop (0x2E), so "1Air II.mid" comes before "1Air.mid", which
// is why each II set stands ahead of its namesake in Catalogue. Digits sort before capital
// letters, which leaves the four dials at the end. The set name is what remains without the
// leading digit and the four characters of ".mid": from the 8 characters of "1Air.mid", substr(1,
// 3) takes "Air".
TEST(TuneFiles, ByteOrderOfTheItemNamesGivesTheBoxOrder) {
  std::vector<std::string> items = GeneratedParts();
  items.insert(items.end(), Dials.begin(), Dials.end());
  std::sort(items.begin(), items.end());  // std::string compares bytes as unsigned
  ASSERT_EQ(items.size(), 58u);
  EXPECT_EQ(items.front(), "0Air II.mid");
  EXPECT_EQ(std::vector<std::string>(items.end() - 4, items.end()), Dials);

  std::vector<std::string> sets;
  for (const std::string& item : items)
    if (item.front() == '1') sets.push_back(item.substr(1, item.size() - 5));
  std::vector<std::string> catalogue;
  for (const TExpectedSet& set : Catalogue) catalogue.push_back(set.Name);
  EXPECT_EQ(sets, catalogue);
}

TEST(TuneFiles, EveryPartIsASmallBellTuneThatRingsOut) {
  for (const std::string& name : GeneratedParts()) {
    SCOPED_TRACE(name);
    const std::vector<uint8_t> bytes = Load(name);
    EXPECT_LE(bytes.size(), 400u) << "parts are packed into the program";
    TMidiReader midi;
    // A failed ASSERT leaves the whole test, so the parts after an unreadable one are not looked
    // at.
    ASSERT_TRUE(midi.Read(bytes)) << midi.Error();
    EXPECT_EQ(midi.Format, 1);
    EXPECT_GE(midi.Tracks.size(), 2u);
    EXPECT_LE(midi.Tracks.size(), 5u);
    EXPECT_TRUE(midi.Division == 120 || midi.Division == 192) << midi.Division;

    std::set<uint8_t> metas;
    for (const TMidiEvent& event : midi.Tracks[0]) {
      EXPECT_EQ(event.Status, 0xFF) << "the first track holds meta events only";
      metas.insert(event.Meta);
    }
    // These are the standard meta types for tempo, time signature and key signature.
    for (const uint8_t meta : {0x51, 0x58, 0x59}) EXPECT_TRUE(metas.count(meta)) << "meta " << int(meta);

    for (size_t track = 1; track < midi.Tracks.size(); ++track) {
      SCOPED_TRACE("track " + std::to_string(track));
      // Strikes are counted for each track on its own, and a key struck twice needs two releases.
      // Key 60 on channel 1 is stored under 188, and 188 % 128 gives 60 back for the message. A
      // surplus release leaves the count below zero and fails too.
      std::map<int, int> sounding;  // channel * 128 + key -> strikes not yet released
      bool instrument = false;
      for (const TMidiEvent& event : midi.Tracks[track]) {
        if (event.IsProgram()) {
          // Program numbers count from zero here, so 8 to 14 run from the celesta to the tubular
          // bells of General MIDI.
          EXPECT_GE(event.Data[0], 8);
          EXPECT_LE(event.Data[0], 14) << "bell-like instruments only";
          instrument = true;
        }
        if (event.IsNoteOn()) {
          EXPECT_TRUE(instrument) << "a note before the instrument is chosen";
          EXPECT_GE(event.Data[0], 45);
          EXPECT_LE(event.Data[0], 100);
          ++sounding[(event.Status & 0x0F) * 128 + event.Data[0]];
        }
        if (event.IsNoteOff()) --sounding[(event.Status & 0x0F) * 128 + event.Data[0]];
      }
      for (const auto& [key, count] : sounding) EXPECT_EQ(count, 0) << "key " << key % 128 << " never released";
    }

    const std::vector<TMidiEvent> notes = midi.Notes();
    ASSERT_FALSE(notes.empty());
    const double length = midi.Seconds();
    // Measured from the start of the last strike, not from its release.
    const double silence = length - Seconds(midi, notes.back().Tick);
    EXPECT_GE(silence, 1.5) << "the last strike must ring out inside the part";
    // The digit in front of the name selects the limits. The 17 notes allowed to an intro leave
    // room for the 16 of Westminster II, which plays four changes of four notes.
    switch (name.front()) {
      case '0':
        EXPECT_GE(notes.size(), 4u);
        EXPECT_LE(notes.size(), 17u);
        EXPECT_LE(length, 20.0);
        break;
      case '1':
        EXPECT_LE(notes.size(), 4u) << "a stroke";
        EXPECT_GE(length, 1.5);
        EXPECT_LE(length, 3.2);
        break;
      default:
        EXPECT_LE(notes.size(), 8u) << "a pair of strokes";
        EXPECT_GE(length, 1.5);
        EXPECT_LE(length, 3.5);
        EXPECT_GT(notes.back().Tick, notes.front().Tick) << "a dong strikes twice";
    }
  }
}

TEST(TuneFiles, WestminsterPlaysTheQuartersInEMajorOverALowEHourBell) {
  const TMidiReader intro = Read("0Westminster.mid");
  EXPECT_EQ(Keys(intro), Concat({4, 5}));
  const TMidiReader hourIntro = Read("0Westminster II.mid");
  EXPECT_EQ(Keys(hourIntro), Concat({2, 3, 4, 5}));

  for (const TMidiReader* midi : {&intro, &hourIntro}) {
    ASSERT_FALSE(midi->Tracks.empty());
    const auto& conductor = midi->Tracks[0];
    const auto key = std::find_if(conductor.begin(), conductor.end(),
                                  [](const TMidiEvent& e) { return e.Meta == 0x59; });
    ASSERT_NE(key, conductor.end());
    // A key signature holds the number of sharps and then the mode: four sharps and 0 for major.
    EXPECT_EQ(key->Data, (std::vector<uint8_t>{4, 0})) << "E major";
  }
  // The bells ring on: the sustain pedal goes down before the first strike
  // and is never lifted inside the part.
  for (const TMidiReader* midi : {&intro, &hourIntro}) {
    ASSERT_GE(midi->Tracks.size(), 2u);
    // Collects every value sent to controller 64, the sustain pedal. Comparing the list with a
    // single 127 proves both that the pedal goes down and that no later message lifts it or
    // presses it again.
    std::vector<int> pedal;
    for (const TMidiEvent& event : midi->Tracks[1]) {
      if ((event.Status & 0xF0) == 0xB0 && event.Data.size() == 2 && event.Data[0] == 64) pedal.push_back(event.Data[1]);
      if (event.IsNoteOn()) {
        EXPECT_FALSE(pedal.empty()) << "a strike before the pedal";
      }
    }
    EXPECT_EQ(pedal, std::vector<int>{127});
  }
  for (const char* name : {"1Westminster.mid", "1Westminster II.mid", "2Westminster.mid"}) {
    SCOPED_TRACE(name);
    const std::vector<int> keys = Keys(Read(name));
    ASSERT_FALSE(keys.empty());
    const int lowest = *std::min_element(keys.begin(), keys.end());
    // Key 64 is an E and 64 % 12 is 4, so any E leaves 4. Together with the floor of 45 that every
    // part must keep, only key 52 can be the lowest note.
    EXPECT_EQ(lowest % 12, 4) << "an E";
    EXPECT_LT(lowest, 59) << "below the quarter bells";
  }
}
