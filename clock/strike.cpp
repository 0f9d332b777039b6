// Strike on the hour: as a tower clock plays its intro before the hour, the
// hour's chime starts early by a lead worked out from the set's intro, so
// that the first stroke of the hour begins on the hour itself.
#include "clock/fasttimer.h"
#include "clock/intmath.h"
#include "clock/tocsal.h"
#include "itembox/zipbox.h"
#include "platform/guard.h"
#include "platform/streams.h"
#include "platform/ticks.h"
#include "sound/midilength.h"
#include "sound/playmidi.h"
#include "support/general.h"

namespace {

// From the intro's last tick to the first stroke's first sound: the
// player's notice reaches the main loop, the tick it brings at once plays
// the stroke, and the synthesizer takes the new part into its next period
// of the stream (half of its 11.6 ms on average).
constexpr int StrikeGapMs = 8;

// An intro longer than this starts only so early; its first stroke comes
// late by the rest. The intros in use last 4 to 19 s.
constexpr int LongestLeadMs = 60000;

// Milliseconds from now to the next full hour, 3,600,000 on the hour itself.
int MsToHour(const TLocalTime& now) {
  return 3600000 - ((now.Minute * 60 + now.Second) * 1000 + now.Millisecond);
}

}  // namespace

bool TTocsal::StrikesEarly() const { return FStrikeOnTheHour && FStyleName == "Normal"; }

int TTocsal::StrikeLeadMs(const std::string& setName) {
  return GuardValue(0, [&] {
    const std::string key = UpperAscii(setName);
    if (key != strikeLeadSet_) {
      // Read once per set: the box does not change while the clock runs.
      strikeLeadSet_ = key;
      strikeIntroMs_ = 0;
      int intro = -1, chimes = -1, dong = -1;
      FindParts(setName, intro, chimes, dong);
      TMemoryStream stream;
      if (intro >= 0 && FBox->ExtractToStream(FBox->Items(intro), stream))
        strikeIntroMs_ = IntMax(MidiPlayLengthMs(stream.DataString()), 0);
    }
    if (strikeIntroMs_ <= 0) return 0;
    // The output opens seconds ahead of the early start, so its delay is
    // known when the start is aimed at.
    return IntMin(strikeIntroMs_ + StrikeGapMs + MidiOutputDelayMs(), LongestLeadMs);
  });
}

void TTocsal::StrikeMinute(const TLocalTime& now, int& hour, int& minute) {
  Guard([&] {
    if (!StrikesEarly()) return;
    const int lead = StrikeLeadMs(FChimeName);
    if (lead <= 0 || MsToHour(now) > lead) return;
    // The early start is minute 0 of the coming hour: it is examined once,
    // here, and not again when the hour itself comes.
    hour = (now.Hour + 1) % 24;
    minute = 0;
  });
}

int TTocsal::MsToNextChimeStart(const TLocalTime& now) {
  return GuardValue(-1, [&] {
    const int minute = (now.Minute + 1) % 60;
    const int hour = minute == 0 ? (now.Hour + 1) % 24 : now.Hour;
    int next = -1;
    // A chime the quiet hours hold back needs no output.
    if (ChimeRequestAt(hour, minute) != 0 && ScheduledVolume(hour, minute) > 0)
      next = 60000 - Clamp(now.Second * 1000 + now.Millisecond, 0, 59999);
    const bool hourSounds = ScheduledVolume((now.Hour + 1) % 24, 0) > 0;
    const int lead = StrikesEarly() && hourSounds ? StrikeLeadMs(FChimeName) : 0;
    if (lead > 0) {
      const int early = MsToHour(now) - lead;
      // Inside the lead the hour has started already.
      if (early <= 0 && minute == 0) next = -1;
      else if (early > 0 && (next < 0 || early < next)) next = early;
    }
    return next;
  });
}

int TTocsal::AimAtEarlyStart(int interval) {
  return GuardValue(interval, [&] {
    if (!StrikesEarly() || FMute || FChimeInfo.Running || FPending != 0) return interval;
    const int lead = StrikeLeadMs(FChimeName);
    if (lead <= 0) return interval;
    const int early = MsToHour(LocalTimeNow()) - lead;
    if (early <= 0 || early > interval) return interval;
    // The timer ticks once more than the interval has passed.
    return IntMax(early - 1, 1);
  });
}

void TTocsal::StrikePartEnded() {
  Guard([&] {
    const TPlayChimeInfo& c = FChimeInfo;
    // The intro's end: the first stroke follows at once rather than at the
    // next tick of the 50 ms beat, so that the lead holds to a few ms.
    if (!StrikesEarly() || !c.Running || c.Played != 1 || c.Request >= 0 || c.IntroPart < 0) return;
    if (c.StyleName != "Normal" || c.Remaining <= 0 || !FTimer) return;
    FTimer->SetInterval(1);
  });
}
