// The dials, chime sets and styles the clock offers, over the real box and
// over small boxes that show the naming rules.
#include <cstdint>
#include <vector>

#include "clockfixture.h"
#include "itembox/boxitem.h"
#include "itembox/zipbox.h"
#include "platform/streams.h"
#include "resources/carrier.h"
#include "tests/common/midireader.h"

namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find("\r\n", start);
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

std::uint16_t Le16(const std::string& d, std::size_t at) { return std::uint16_t(std::uint8_t(d[at]) | std::uint8_t(d[at + 1]) << 8); }
std::uint32_t Le32(const std::string& d, std::size_t at) { return Le16(d, at) | std::uint32_t(Le16(d, at + 2)) << 16; }
// Notes struck (note-ons with a velocity) in a standard MIDI file, or -1
// when it is no well-formed format-1 file of 2 to 5 tracks at 120 or 192
// ticks.
int NotesOf(const std::string& d) {
  TMidiReader midi;
  if (!midi.Read(std::vector<std::uint8_t>(d.begin(), d.end()))) return -1;
  const std::size_t tracks = midi.Tracks.size();
  if (midi.Format != 1 || tracks < 2 || tracks > 5 || (midi.Division != 120 && midi.Division != 192)) return -1;
  return int(midi.Notes().size());
}

TBoxItem* Item(const std::string& name, const std::string& payload = "x") {
  auto* item = new TBoxItem;
  item->pName = name;
  item->pPath = "tsl\\";
  item->pD = payload;
  item->pSize = item->pSizeB = int(payload.size());
  item->pM = 0;
  return item;
}

class CatalogueTest : public ClockTest {
 protected:
  void SetUp() override {
    UsePrivateHome();
    SetTime(10, 8, 37);
    ASSERT_TRUE(LoadCarrierBitmap(carrier_));
    clock = new TTocsal(nullptr, &carrier_);
  }
  // Replaces the box by the given items.
  void UseItems(const std::vector<TBoxItem*>& items) {
    Probe(clock).FBox->Clear();
    for (TBoxItem* item : items) Probe(clock).FBox->Add(item);
  }
  TBitmap carrier_;
};

}  // namespace

TEST_F(CatalogueTest, ListsComeFromTheRealBoxInBoxOrder) {
  const std::vector<std::string> chimes = {
      "Air II",   "Air",      "Calm Tranquilness", "Charm II",       "Charm",        "Cheerful",
      "Classic",  "Country Peace", "Elegance II",  "Elegance",       "Enchantment",  "Gentle Grace",
      "Gentle Welcome", "Graceful", "Harmony II",  "Harmony",        "Melody II",    "Melody",
      "Modern Twinkle", "Muted Tinkle", "Old Charm", "Old English II", "Old English", "Peaceful Pleasantries",
      "Succession II", "Succession", "Westminster II", "Westminster"};
  EXPECT_EQ(Lines(clock->ChimeList()), chimes);
  EXPECT_EQ(Lines(clock->DialList()), (std::vector<std::string>{"Antique", "Gem", "Roman", "Traditional"}));
  EXPECT_EQ(clock->StyleList(), "Normal\r\nShips Bells - Standard\r\nShips Bells - British Royal");
  // The chime parts, the four dials and each dial at twice its size.
  EXPECT_EQ(Probe(clock).FBox->Count(), 62);
  EXPECT_EQ(Probe(clock).FBox->Items(0)->pName, "0Air II.mid");
}

TEST_F(CatalogueTest, DefaultsChooseGemWestminsterNormal) {
  EXPECT_EQ(clock->FDialName, "Gem");
  EXPECT_EQ(Probe(clock).FHands.SourceDial, "Gem");
  EXPECT_EQ(Probe(clock).FHands.Hands[0].Colour, RGB(172, 26, 19));
  EXPECT_EQ(clock->FChimeName, "Westminster");
  EXPECT_EQ(clock->FStyleName, "Normal");
  EXPECT_EQ(Probe(clock).FFace->Width(), 232);
}

TEST_F(CatalogueTest, SetDialChoosesByNameAndStyleFollows) {
  struct Row {
    const char* asked;
    const char* dial;
    TColor hourColour;
    int faceWidth;
  } rows[] = {
      {"antique", "Antique", RGB(195, 188, 74), 234},
      {"Roman", "Roman", RGB(189, 165, 123), 235},
      {"TRADITIONAL", "Traditional", RGB(151, 119, 77), 232},
      {"No such dial", "Gem", RGB(172, 26, 19), 232},
      {"gem", "Gem", RGB(172, 26, 19), 232},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.asked);
    clock->SetDial(row.asked);
    EXPECT_EQ(clock->FDialName, row.dial);
    EXPECT_EQ(Probe(clock).FHands.Hands[0].Colour, row.hourColour);
    EXPECT_EQ(Probe(clock).FFace->Width(), row.faceWidth);
  }
}

TEST_F(CatalogueTest, TheCurrentDialInOtherCaseReloadsNothing) {
  clock->SetDial("Roman");
  Probe(clock).FFace->SetSize(3, 3);  // a reload would bring back 235 by 231
  clock->SetDial("rOMAN");
  EXPECT_EQ(Probe(clock).FFace->Width(), 3);
}

TEST_F(CatalogueTest, SetStyleStoresTheListsSpelling) {
  struct Row {
    const char* asked;
    const char* stored;
  } rows[] = {{"ships bells - standard", "Ships Bells - Standard"},
              {"SHIPS BELLS - BRITISH ROYAL", "Ships Bells - British Royal"},
              {"", "Normal"},
              {"Cuckoo", "Normal"}};
  for (const Row& row : rows) {
    clock->SetStyle(row.asked);
    EXPECT_EQ(clock->FStyleName, row.stored) << row.asked;
  }
}

TEST_F(CatalogueTest, FindPartsOfASetAndOfTheOrphan) {
  int intro, chimes, dong;
  clock->FindParts("Country Peace", intro, chimes, dong);
  EXPECT_EQ(intro, -1);
  EXPECT_GE(chimes, 0);
  EXPECT_GE(dong, 0);
  clock->FindParts("Rustic", intro, chimes, dong);
  EXPECT_EQ(intro, -1);
  EXPECT_EQ(chimes, -1);
  EXPECT_GE(dong, 0);
  EXPECT_EQ(Probe(clock).FBox->Items(dong)->pName, "2Rustic.mid");
}

TEST_F(CatalogueTest, ExtensionsCountInAnyLetterCase) {
  UseItems({Item("First.BmP"), Item("Second.bmp"), Item("1Ding Dong.MiD"), Item("0Ding Dong.mid"), Item("2Lonely.mid"),
            Item("Notes.txt")});
  EXPECT_EQ(Lines(clock->DialList()), (std::vector<std::string>{"First", "Second"}));
  EXPECT_EQ(Lines(clock->ChimeList()), std::vector<std::string>{"Ding Dong"});
}

TEST_F(CatalogueTest, FewerThanTwoDialsLeaveSetDialWithoutEffect) {
  UseItems({Item("Only.bmp")});
  clock->FDialName.clear();
  clock->SetDial("");
  EXPECT_EQ(clock->FDialName, "");
  clock->SetDial("Only");
  EXPECT_EQ(clock->FDialName, "Only") << "a named dial is still found";
}

TEST_F(CatalogueTest, EveryItemOfTheRealBoxHasItsForm) {
  for (int i = 0; i < Probe(clock).FBox->Count(); ++i) {
    TBoxItem* item = Probe(clock).FBox->Items(i);
    SCOPED_TRACE(item->pName);
    TMemoryStream payload;
    ASSERT_TRUE(Probe(clock).FBox->ExtractToStream(item, payload));
    const std::string& d = payload.DataString();
    EXPECT_EQ(item->pPath, "tsl\\");
    EXPECT_EQ(item->pM, 1);
    EXPECT_EQ(int(d.size()), item->pSize);
    const char kind = item->pName[0];
    const std::string tail = item->pName.size() > 4 ? item->pName.substr(item->pName.size() - 4) : "";
    if (tail == ".bmp" || tail == ".dib") {
      const int w = int(Le32(d, 18)), h = int(Le32(d, 22)), bits = Le16(d, 28);
      struct Dial {
        const char* name;
        int w, h, bits;
      } dials[] = {{"Antique.bmp", 234, 234, 24}, {"Gem.bmp", 232, 232, 24}, {"Roman.bmp", 235, 231, 8},
                   {"Traditional.bmp", 232, 232, 24}, {"Antique@2x.dib", 468, 468, 24},
                   {"Gem@2x.dib", 464, 464, 24},       {"Roman@2x.dib", 470, 462, 8},
                   {"Traditional@2x.dib", 464, 464, 24}};
      bool known = false;
      for (const Dial& dial : dials) {
        if (item->pName != dial.name) continue;
        known = true;
        EXPECT_EQ(w, dial.w);
        EXPECT_EQ(h, dial.h);
        EXPECT_EQ(bits, dial.bits);
      }
      EXPECT_TRUE(known);
      TBitmap picture;
      payload.SetPosition(0);
      picture.LoadFromStream(payload);
      const TColor corner = picture.Pixel(0, 0);
      EXPECT_TRUE(corner == clRed || corner == clWhite);
      continue;
    }
    const int notes = NotesOf(d);
    ASSERT_GE(notes, 1) << "a format 1 file of 2 to 5 tracks at 120 or 192 ticks";
    if (kind == '0') {
      EXPECT_GE(notes, 4);
      EXPECT_LE(notes, 17);
    }
    if (kind == '1') {
      EXPECT_LE(notes, 4);
    }
    if (item->pName == "0Westminster.mid") {
      EXPECT_EQ(notes, 8);
    }
  }
}
