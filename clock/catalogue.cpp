// The dials, chime sets and chime styles the clock offers, taken from the
// names of the items in the box.
#include <memory>
#include <vector>

#include "clock/tocsal.h"
#include "itembox/carrier.h"
#include "itembox/boxitem.h"
#include "itembox/zipbox.h"
#include "platform/bitmap.h"
#include "platform/guard.h"
#include "platform/streams.h"
#include "support/general.h"
#include "support/paths.h"

namespace {

struct THandStyleRow {
  const char* Name;  // upper-cased dial name; null for the plain style
  TClockHand Hands[3];
  TColor Cap;
};

constexpr THandStyleRow HandStyles[] = {
    {"ANTIQUE",
     {{6, RGB(195, 188, 74), 63, 25, 0}, {4, RGB(195, 188, 74), 80, 30, 0}, {0, RGB(46, 41, 10), 79, 40, -5}},
     RGB(46, 41, 10)},
    {"TRADITIONAL",
     {{7, RGB(151, 119, 77), 48, 30, 0}, {4, RGB(151, 119, 77), 75, 30, 0}, {0, RGB(0, 0, 0), 75, 45, 0}},
     RGB(151, 119, 77)},
    {"GEM",
     {{4, RGB(172, 26, 19), 46, 40, 0}, {2, RGB(172, 26, 19), 75, 40, 0}, {0, RGB(0, 0, 0), 79, 60, -3}},
     RGB(172, 26, 19)},
    {nullptr,
     {{6, RGB(189, 165, 123), 46, 20, 0}, {4, RGB(189, 165, 123), 75, 20, 0}, {0, RGB(0, 0, 0), 75, 20, 0}},
     RGB(189, 165, 123)},
};

bool EndsWith(const std::string& upper, const char* tail) {
  std::string t(tail);
  return upper.size() >= t.size() && upper.compare(upper.size() - t.size(), t.size(), t) == 0;
}

// The index of the first line equal to wanted without regard to letter
// case, or fallback.
std::size_t IndexOfName(const std::vector<std::string>& lines, const std::string& wanted, std::size_t fallback) {
  const std::string upper = UpperAscii(wanted);
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (UpperAscii(lines[i]) == upper) return i;
  return fallback;
}

}  // namespace

void TTocsal::LoadItemBox(TBitmap* carrier) {
  Guard([&] {
    if (carrier) LoadBoxFromCarrier(*FBox, *carrier);
    (void)DialList();
  });
}

std::string TTocsal::DialList() const {
  return GuardValue(std::string(), [&] {
    std::string list;
    for (int i = 0; i < FBox->Count(); ++i) {
      const std::string& name = FBox->Items(i)->pName;
      if (EndsWith(UpperAscii(name), ".BMP")) list += Paths()->StripExtension(name) + "\r\n";
    }
    return list;
  });
}

std::string TTocsal::ChimeList() const {
  return GuardValue(std::string(), [&] {
    std::string list;
    for (int i = 0; i < FBox->Count(); ++i) {
      const std::string& name = FBox->Items(i)->pName;
      if (!name.empty() && name[0] == '1' && EndsWith(UpperAscii(name), ".MID"))
        list += Paths()->StripExtension(name.substr(1)) + "\r\n";
    }
    return list;
  });
}

std::string TTocsal::StyleList() { return "Normal\r\nShips Bells - Standard\r\nShips Bells - British Royal"; }

void TTocsal::SetDial(const std::string& name) {
  Guard([&] {
    if (!FDialName.empty() && UpperAscii(FDialName) == UpperAscii(name)) return;
    const std::vector<std::string> dials = TextLines(DialList());
    // A name not in the list chooses the second dial.
    const std::size_t index = IndexOfName(dials, name, 1);
    if (index >= dials.size()) return;
    FDialName = dials[index];
    auto picture = std::make_unique<TBitmap>();
    LoadBoxPicture(FDialName + ".bmp", *picture);
    // The dial drawn at twice its size travels beside it under a name the
    // dial list passes over; it is read when a render first needs it.
    if (FBox->Find(FDialName + LargeDialSuffix, "*") >= 0) largeItemNext_ = FDialName + LargeDialSuffix;
    ApplyHandStyle(FDialName);
    SetFacePicture(picture.get());
  });
}

bool TTocsal::LoadBoxPicture(const std::string& itemName, TBitmap& into) {
  return GuardValue(false, [&] {
    TMemoryStream stream;
    int item = FBox->Find(itemName, "*");
    if (item >= 0) FBox->ExtractToStream(FBox->Items(item), stream);
    stream.SetPosition(0);
    into.LoadFromStream(stream);
    return true;
  });
}

void TTocsal::ApplyHandStyle(const std::string& dialName) {
  Guard([&] {
    const std::string upper = UpperAscii(dialName);
    const THandStyleRow* row = &HandStyles[3];
    for (const THandStyleRow& candidate : HandStyles)
      if (candidate.Name && upper == candidate.Name) row = &candidate;
    for (int i = 0; i < 3; ++i) {
      TClockHand& hand = FHands.Hands[i];
      hand.Width = row->Hands[i].Width;
      hand.Colour = row->Hands[i].Colour;
      hand.Length = row->Hands[i].Length;
      hand.Tail = row->Hands[i].Tail;
      hand.Circle = row->Hands[i].Circle;
    }
    FHands.CapColour = row->Cap;
    FHands.SourceDial = dialName;
    FHands.Defined = true;
  });
}

void TTocsal::SetStyle(const std::string& name) {
  Guard([&] {
    if (!FStyleName.empty() && UpperAscii(FStyleName) == UpperAscii(name)) return;
    const std::vector<std::string> styles = TextLines(StyleList());
    const std::size_t index = IndexOfName(styles, name, 0);
    if (index >= styles.size()) return;
    FStyleName = styles[index];
    if (FChimeInfo.Running) {
      RequestChime(FChimeInfo.Request);
      // The same chime again: a chime of the quiet hours stays one.
      pendingQuiet_ = FChimeInfo.Quiet;
    }
    TickSoon();
  });
}

int TTocsal::FindPart(const std::string& itemName) const {
  return GuardValue(-1, [&] { return FBox->Find(itemName, "*"); });
}

void TTocsal::FindParts(const std::string& setName, int& intro, int& chimes, int& dong) const {
  intro = FindPart("0" + setName + ".MID");
  chimes = FindPart("1" + setName + ".MID");
  dong = FindPart("2" + setName + ".MID");
}
