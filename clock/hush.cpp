// When the clock keeps quiet: the quiet hours with their night volume, and
// a silence the user asks for that ends by itself.
#include "clock/hushtime.h"
#include "clock/tocsal.h"
#include "platform/guard.h"
#include "platform/ticks.h"
#include "sound/chimevolume.h"
#include "sound/playmidi.h"
#include "support/language.h"

namespace {

constexpr int DayMinutes = 24 * 60;
// Quiet hours are shorter than a day, so a chime comes within two.
constexpr int NextChimeHorizon = 2 * DayMinutes;

std::int64_t NowMinutes() { return LocalMinutes(LocalTimeNow()); }

}  // namespace

bool TTocsal::QuietHoursSet() const {
  return FQuietFrom >= 0 && FQuietFrom < DayMinutes && FQuietTo >= 0 && FQuietTo < DayMinutes &&
         FQuietFrom != FQuietTo;
}

bool TTocsal::InQuietHours(int hour, int minute) const {
  if (!QuietHoursSet()) return false;
  const int at = hour * 60 + minute;
  if (FQuietFrom < FQuietTo) return at >= FQuietFrom && at < FQuietTo;
  return at >= FQuietFrom || at < FQuietTo;
}

int TTocsal::ScheduledVolume(int hour, int minute) const {
  return InQuietHours(hour, minute) ? FNightVolume : FVolume;
}

int TTocsal::PartVolume() const { return FChimeInfo.Running && FChimeInfo.Quiet ? FNightVolume : FVolume; }

int TTocsal::HushRequest(const TLocalTime& marked, int request) {
  if (request == 0) return 0;
  const std::int64_t at = LocalMinutes(marked);
  if (FSilencedUntil != 0 && at < FSilencedUntil) {
    // The last chime a silence holds back ends it.
    if (FSilencedUntil <= at + 1) FSilencedUntil = 0;
    return 0;
  }
  if (ScheduledVolume(marked.Hour, marked.Minute) <= 0) return 0;
  pendingQuiet_ = InQuietHours(marked.Hour, marked.Minute);
  return request;
}

std::int64_t TTocsal::NextChimeMinute() const {
  return GuardValue<std::int64_t>(0, [&]() -> std::int64_t {
    if (FMute) return 0;
    const TLocalTime now = LocalTimeNow();
    std::int64_t at = LocalMinutes(now);
    // The minute under way still chimes when it has not been looked at;
    // inside an early start the coming hour has been.
    if (FLastMinute == now.Minute) ++at;
    else if (FLastMinute == 0 && now.Minute == 59) at += 2;
    for (int i = 0; i < NextChimeHorizon; ++i, ++at) {
      const TLocalTime t = LocalTimeAt(at);
      if (ChimeRequestAt(t.Hour, t.Minute) != 0 && ScheduledVolume(t.Hour, t.Minute) > 0) return at;
    }
    return 0;
  });
}

bool TTocsal::Silenced() const { return FSilencedUntil != 0 && NowMinutes() < FSilencedUntil; }

bool TTocsal::SilencedForNextChime() const {
  if (!Silenced()) return false;
  const std::int64_t next = NextChimeMinute();
  return next != 0 && next + 1 == FSilencedUntil;
}

void TTocsal::BeginSilence(std::int64_t until) {
  Guard([&] {
    if (until == 0) return;
    FSilencedUntil = until;
    // Asked for while a chime sounds, the silence begins with that chime.
    if (FChimeInfo.Running || IsPlaying()) {
      if (FPlayer) FPlayer->Stop();
      StopChime();
    }
    HushChanged();
  });
}

void TTocsal::SilenceNextChime() {
  Guard([&] {
    const std::int64_t next = NextChimeMinute();
    if (next != 0) BeginSilence(next + 1);
  });
}

void TTocsal::SilenceForMinutes(int minutes) {
  Guard([&] {
    const TLocalTime now = LocalTimeNow();
    // To the whole minute after: an hour from 14:00:30 holds back 15:00.
    const bool within = now.Second > 0 || now.Millisecond > 0;
    BeginSilence(LocalMinutes(now) + minutes + (within ? 1 : 0));
  });
}

void TTocsal::SilenceUntilQuietHoursEnd() {
  Guard([&] {
    if (!QuietHoursSet()) return;
    const TLocalTime now = LocalTimeNow();
    const std::int64_t minute = LocalMinutes(now);
    std::int64_t end = minute - (now.Hour * 60 + now.Minute) + FQuietTo;
    if (end <= minute) end += DayMinutes;
    BeginSilence(end);
  });
}

void TTocsal::SoundAgain() {
  Guard([&] {
    FSilencedUntil = 0;
    HushChanged();
  });
}

std::string TTocsal::HushText() const {
  return GuardValue(std::string(), [&] {
    if (Silenced()) {
      if (SilencedForNextChime()) return Translate("Silenced for the next chime");
      return Translate("Silenced until") + " " + DayTimeText(LocalTimeAt(FSilencedUntil).Hour * 60 +
                                                             LocalTimeAt(FSilencedUntil).Minute);
    }
    const TLocalTime now = LocalTimeNow();
    if (!FMute && InQuietHours(now.Hour, now.Minute))
      return Translate("Quiet hours until") + " " + DayTimeText(FQuietTo);
    return std::string();
  });
}

void TTocsal::HushChanged() {
  Guard([&] {
    // An ended silence is gone, so that it is not saved.
    if (FSilencedUntil != 0 && !Silenced()) FSilencedUntil = 0;
    std::string text = HushText();
    if (text == shownHush_) return;
    shownHush_ = std::move(text);
    if (FOnHushChange) FOnHushChange(this);
  });
}
