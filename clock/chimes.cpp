// The chime scheduler: when the clock sounds, what it sounds, and playing
// the chime part by part.
#include <cmath>
#include <cstdio>

#include "clock/hushtime.h"
#include "clock/intmath.h"
#include "clock/tocsal.h"
#include "itembox/boxitem.h"
#include "itembox/zipbox.h"
#include "platform/application.h"
#include "platform/guard.h"
#include "platform/streams.h"
#include "platform/ticks.h"
#include "sound/chimevolume.h"
#include "sound/playmidi.h"
#include "support/datafolders.h"
#include "support/general.h"
#include "support/paths.h"

namespace {

constexpr double Pi = 3.142;

struct TShipsBell {
  const char* Text;
  int Bells;
};

// Keyed by the hour and minute within the watch, as ShipsBellsWatch returns them. The negative
// rows are 18:30, 19:00 and 19:30 in the British style: 18:30 becomes -2:30 and gives 1 bell, not
// the 5 of 2:30.
constexpr TShipsBell ShipsBells[] = {
    {"0:30", 1}, {"1:00", 2}, {"1:30", 3}, {"2:00", 4}, {"2:30", 5}, {"3:00", 6},
    {"3:30", 7}, {"4:00", 8}, {"-2:30", 1}, {"-3:00", 2}, {"-3:30", 3},
};

// The part with its channels' volume scaled, as the chime file.
bool WriteScaledPart(TZipBox& box, const TBoxItem* item, const std::string& fileName, int volume) {
  TMemoryStream payload;
  if (!box.ExtractToStream(item, payload)) return false;
  std::string errorText;
  return SaveTextFile(fileName, ScaleMidiVolume(payload.DataString(), volume), errorText);
}

// Milliseconds from then to now, read as a signed 32-bit number.
std::int32_t Since(std::uint32_t then) { return std::int32_t(GetTickCount() - then); }

}  // namespace

THandAngles TTocsal::ComputeTime(bool chime, int& request) {
  request = 0;
  THandAngles angles;
  Guard([&] {
    const TLocalTime now = LocalTimeNow();
    const int H = now.Hour;
    const int M = now.Minute;
    const int S = now.Second;
    int h12 = H > 12 ? H - 12 : H;
    if (h12 == 0) h12 = 12;
    const double minuteFraction = M > 59 ? 0 : M * (1.0 / 60);
    const double secondFraction = S > 59 ? 0 : S * (1.0 / 60);
    // The hour counts from 1 to 12, so twelve o'clock is a full turn and not 0. 15:30 gives (3 +
    // 0.5) / 12 * 6.284, about 1.83 radians.
    angles.Hour = (h12 + minuteFraction) * (1.0 / 12) * 2 * Pi;
    angles.Minute = (M + secondFraction) * (1.0 / 60) * 2 * Pi;
    angles.Second = S * (1.0 / 60) * 2 * Pi;
    // The drawing comes through here by way of HandAngles; returning now leaves the minute last
    // looked at and the silence as they are.
    if (!chime) return;
    int hour = H;
    int minute = M;
    StrikeMinute(now, hour, minute);
    // The tip follows the minute on the face, which an early start is not.
    const bool newMinute = M != hushMinute_;
    hushMinute_ = M;
    // A minute is judged once. A muted minute is marked as judged too, so lifting the mute within
    // it does not bring its chime back.
    if (minute == FLastMinute || FMute) {
      FLastMinute = minute;
      if (newMinute) HushChanged();
      return;
    }
    // Judged by the hour it marks, not by the early start of its intro.
    const TLocalTime marked = hour == H && minute == M ? now : LocalTimeAt(LocalMinutes(now) + 1);
    // Must run once per minute marked: HushRequest can end a silence, and it sets pendingQuiet_
    // for the request it lets through.
    request = HushRequest(marked, ChimeRequestAt(hour, minute));
    FLastMinute = minute;
    HushChanged();
  });
  return angles;
}

// The sign carries the form: a negative request is an hour with the intro ahead of its strokes, so
// 15:00 in the Normal style gives -3, while a quarter gives 1 and has no intro. Other styles give
// a positive number of bells, and 0 means no chime. NextChimeMinute asks about minutes ahead, so
// this must not look at the present time.
int TTocsal::ChimeRequestAt(int H, int M) const {
  const bool pm = H >= 12 && H <= 23;
  int h12 = H > 12 ? H - 12 : H;
  if (h12 == 0) h12 = 12;
  int request = 0;
  if (FStyleName == "Normal") {
    if (M == 0) request = -h12;
    else if ((M == 15 || M == 30 || M == 45) && !FQuarter) request = 1;
  } else if (M == 0 || M == 30) {
    int watch = 0;
    int minute = 0;
    ShipsBellsWatch(h12, M, pm, FStyleName == "Ships Bells - British Royal", watch, minute);
    char text[16];
    std::snprintf(text, sizeof text, "%d:%02d", watch, minute);
    for (const TShipsBell& row : ShipsBells)
      if (std::string(row.Text) == text) request = row.Bells;
  }
  return request;
}

void TTocsal::PrepareChime() {
  Guard([&] {
    // Loading takes some tens of milliseconds the first time: done inside
    // the chime's tick it would hold back the first sound by as much. The
    // stream opened ahead takes the first note into a running output.
    constexpr int LeadSeconds = 5;
    if (FMute || FChimeInfo.Running || FPending != 0) return;
    // Without a soundfont or library each try costs a search; once a chime.
    if (prepareFailed_ && Since(preparedAt_) < 2 * LeadSeconds * 1000) return;
    const int due = MsToNextChimeStart(LocalTimeNow());
    if (due < 0 || due > LeadSeconds * 1000) return;
    // Open already, this is a look at a pointer and a timer.
    prepareFailed_ = !OpenMidiOutputAhead(due);
    preparedAt_ = GetTickCount();
  });
}

void TTocsal::ShipsBellsWatch(int h12, int minute, bool pm, bool british, int& watch, int& outMinute) {
  // The hour modulo 4, with a full watch read as 4:00 rather than 0:00: 12:00 gives 4:00 and 8
  // bells, 12:30 gives 0:30 and 1 bell.
  watch = h12 - 4 * (h12 / 4);
  if (watch == 0 && minute == 0) watch = 4;
  if (pm && british && ((h12 == 6 && minute == 30) || h12 == 7)) watch = -watch;
  outMinute = minute;
}

void TTocsal::RequestChime(int value) {
  Guard([&] {
    if (value == 0) {
      int request = 0;
      ComputeTime(true, request);
      if (request != 0) FPending = request;
      return;
    }
    value = Clamp(value, -12, 12);
    // A chime asked for by number takes the negative form, so that the intro can lead: 3 becomes
    // -3, 20 becomes -12.
    FPending = value > 0 ? -value : value;
    pendingQuiet_ = false;
    TickSoon();
  });
}

// Starts at most one part per call and returns while a part sounds, so it has to be called again
// and again until the chime ends. A Normal request of -3 plays the intro, turns to 3, then counts
// 2, 1, 0 with a stroke each; the call after that stops the chime.
void TTocsal::ChimeTick() {
  Guard([&] {
    if ((FMute || FPending != 0) && IsPlaying()) {
      FPlayer->Stop();
      StopChime();
    }
    if (IsPlaying()) return;
    TPlayChimeInfo& c = FChimeInfo;
    if (FPending != 0) {
      c.Remaining = FPending;
      c.ChimeName = FChimeName;
      c.StyleName = FStyleName;
      c.PairCount = 0;
      c.PairGap = 0;
      c.LastStart = GetTickCount();
      c.Played = 0;
      c.Request = FPending;
      c.Running = true;
      FindParts(c.ChimeName, c.IntroPart, c.ChimesPart, c.DongPart);
      c.UseDong = c.StyleName != "Normal" && c.DongPart != -1;
      // Copied when the chime starts, since a later request may change pendingQuiet_ while this
      // one sounds.
      c.Quiet = pendingQuiet_;
      FPending = 0;
    }
    if (FMute) c.Running = false;
    if (!c.Running) return;
    if (c.Remaining == 0) {
      StopChime();
      return;
    }
    // Bells come in pairs: without a dong part, the next pair waits until PairGap has passed since
    // the second stroke began.
    if (c.StyleName != "Normal" && c.DongPart == -1 && c.PairCount >= 2 && c.PairGap >= 1 &&
        Since(c.LastStart) < c.PairGap)
      return;
    // The first part's playing time sets the gap: 800 ms from its start to this tick give 1200,
    // and a very short one is raised to 500.
    if (c.Played == 1) c.PairGap = IntMax(int(std::nearbyint(1.5 * Since(c.PlayStart))), 500);
    if (c.Remaining < 0 && (c.IntroPart == -1 || c.StyleName != "Normal")) c.Remaining = -c.Remaining;
    if (!PlayPart()) {
      NotifyChime(c.Remaining, true);
      Application()->ProcessMessages();
      Sleep(500);
      StopChime();
      return;
    }
    NotifyChime(c.Remaining, false);
    c.Played += 1;
    c.LastStart = GetTickCount();
    if (c.Remaining < 0) {
      c.Remaining = -c.Remaining;
    } else if (c.Remaining > 0) {
      // A dong part stands for two strokes, the chimes part for the odd one left: 5 bells play as
      // 2, 2 and 1.
      const int step = c.UseDong ? 2 : 1;
      c.Remaining = IntMax(c.Remaining - step, 0);
      c.PairCount += step;
      if (c.PairCount >= 3) c.PairCount = 1;
      c.PairCount = Clamp(c.PairCount, 1, 2);
    }
  });
}

void TTocsal::StopChime() {
  FChimeInfo.Running = false;
  NotifyChime(0, false);
}

bool TTocsal::IsPlaying() const { return FPlayer && FPlayer->Playing; }

bool TTocsal::QuarterChimesAllowed() const { return !FMute && FStyleName == "Normal"; }

void TTocsal::NotifyChime(int value, bool failed) {
  Guard([&] {
    if (!FOnChimeStatus) return;
    int copy = value;
    FOnChimeStatus(this, copy, failed);
  });
}

bool TTocsal::PlayPart() {
  return GuardValue(false, [&] {
    FPlayer->Stop();
    if (!PrepareChimeFile()) return false;
    FChimeInfo.PlayStart = GetTickCount();
    return FPlayer->PlayFile(FChimeFile, true);
  });
}

bool TTocsal::PrepareChimeFile() {
  return GuardValue(false, [&] {
    const TPlayChimeInfo& c = FChimeInfo;
    int part = c.ChimesPart;
    if (c.Remaining < 0) part = c.IntroPart;
    else if (c.Remaining >= 2 && c.StyleName != "Normal" && c.DongPart != -1) part = c.DongPart;
    if (part < 0 || part >= FBox->Count()) return false;
    const std::string name = UpperAscii(FBox->Items(part)->pName);
    const int volume = Clamp(PartVolume(), 0, FullVolume);
    // Repeated strokes of one part at one volume reuse the file already written.
    if (name == FLoadedPart && volume == loadedVolume_ && FileFound(FChimeFile)) return true;
    if (!Paths()->RemoveFile(FChimeFile)) return false;
    if (volume < FullVolume) {
      if (!WriteScaledPart(*FBox, FBox->Items(part), FChimeFile, volume)) return false;
    } else if (!FBox->ExtractToFile(FBox->Items(part), FChimeFile, true)) {
      return false;
    }
    // Noted only after the file is written, so a failed write does not pass for this part on the
    // next call.
    FLoadedPart = name;
    loadedVolume_ = volume;
    return true;
  });
}
