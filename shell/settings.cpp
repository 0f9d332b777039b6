// The settings file: the user's choices survive between runs.
#include <vector>

#include "clock/hushtime.h"
#include "clock/intmath.h"
#include "clock/tocsal.h"
#include "platform/guard.h"
#include "platform/inifile.h"
#include "platform/mididevice.h"
#include "shell/mainform.h"
#include "support/datafolders.h"
#include "support/general.h"
#include "tray/sysmenu.h"

namespace {

const char* const Section = "Settings";

// The value of key among the section's lines, letter case ignored.
bool Lookup(const std::vector<std::string>& lines, const char* key, std::string& value) {
  for (const std::string& line : lines)
    if (TIniFile::ValueOf(line, key, value)) return true;
  return false;
}

std::string ValueOr(const std::vector<std::string>& lines, const char* key, const char* fallback) {
  std::string value;
  return Lookup(lines, key, value) ? value : std::string(fallback);
}

// Quiet hours, the chime volume and a silence: keys of ours beyond the
// thirteen, each written only while it differs from its default, so that a
// clock at the defaults keeps the file it always had.
void LoadHushSettings(const std::vector<std::string>& lines) {
  TGeneral* g = General();
  Clock->FVolume = Clamp(g->TextToInt(ValueOr(lines, "Volume", "100")), 0, 100);
  Clock->FNightVolume = Clamp(g->TextToInt(ValueOr(lines, "NightVolume", "0")), 0, 100);
  Clock->FQuietFrom = TextToDayTime(ValueOr(lines, "QuietFrom", ""));
  Clock->FQuietTo = TextToDayTime(ValueOr(lines, "QuietTo", ""));
  Clock->FSilencedUntil = TextToMoment(ValueOr(lines, "SilencedUntil", ""));
  Clock->HushChanged();
}

void WriteOrDelete(TIniFile& ini, const char* key, bool write, const std::string& value) {
  if (write) ini.WriteString(Section, key, value);
  else ini.DeleteKey(Section, key);
}

void SaveHushSettings(TIniFile& ini) {
  const bool quiet = Clock->QuietHoursSet();
  WriteOrDelete(ini, "Volume", Clock->FVolume != 100, IntText(Clock->FVolume));
  WriteOrDelete(ini, "QuietFrom", quiet, DayTimeText(Clock->FQuietFrom));
  WriteOrDelete(ini, "QuietTo", quiet, DayTimeText(Clock->FQuietTo));
  WriteOrDelete(ini, "NightVolume", Clock->FNightVolume != 0, IntText(Clock->FNightVolume));
  WriteOrDelete(ini, "SilencedUntil", Clock->Silenced(), MomentText(Clock->FSilencedUntil));
}

}  // namespace

std::string TForm1::infofile() {
  return GuardValue(std::string(), [] { return DataPath("System\\Critical\\Settings\\") + "Tocsal" + ".INI"; });
}

void TForm1::LoadSystemSettings() {
  bool onTop = false;
  bool systemTray = false;
  Guard([&] {
    TransferFile(WindowsFolder() + "Orvak Enterprises\\Settings\\" + "Tocsal" + ".INI", infofile(), true);
    const std::string file = infofile();
    if (!ReadableFileFound(file)) return;
    TIniFile ini(file);
    const std::vector<std::string> lines = ini.ReadSectionValues(Section);
    TGeneral* g = General();
    Clock->SetSize(g->TextToInt(ValueOr(lines, "Size", "100")));
    Clock->FMute = g->TextToBool(ValueOr(lines, "Mute", "0"));
    Clock->FQuarter = g->TextToBool(ValueOr(lines, "Quarter", "0"));
    Clock->FStrikeOnTheHour = g->TextToBool(ValueOr(lines, "StrikeOnTheHour", "0"));
    Clock->SetEnhancedHands(g->TextToBool(ValueOr(lines, "EnhancedHands", "0")));
    Clock->SetSmooth(g->TextToBool(ValueOr(lines, "Smooth", "0")));
    Clock->SetAllowDrag(g->TextToBool(ValueOr(lines, "AllowDrag", "0")));
    onTop = g->TextToBool(ValueOr(lines, "OnTop", "0"));
    Clock->FChimeName = ValueOr(lines, "ChimeName", "");
    Clock->SetDial(ValueOr(lines, "DialName", ""));
    Clock->SetStyle(ValueOr(lines, "StyleName", ""));
    Clock->FWindow->SetLeft(g->TextToInt(ValueOr(lines, "X", "0")));
    Clock->FWindow->SetTop(g->TextToInt(ValueOr(lines, "Y", "0")));
    systemTray = g->TextToBool(ValueOr(lines, "SystemTray", "0"));
    Clock->FStartMinimised = g->TextToBool(ValueOr(lines, "StartMinimised", "0"));
    // An extra key of ours, put there by the user: read, never written, and
    // kept on save as the settings file keeps every line it does not write.
    MidiDeviceSetUserSoundFont(ValueOr(lines, "SoundFont", ""));
    LoadHushSettings(lines);
  });
  Guard([&] { Clock->Redraw(); });
  Guard([&] { Clock->SetOnTop(onTop); });
  Guard([&] { SysMenu()->SetTrayIcon(systemTray); });
  Guard([&] {
    if (Clock->FStartMinimised) SysMenu()->Minimise();
    else SysMenu()->Restore();
  });
}

void TForm1::SaveSystemSettings() {
  Guard([&] {
    TIniFile ini(infofile());
    TGeneral* g = General();
    ini.WriteString(Section, "Size", IntText(Clock->FSize));
    ini.WriteString(Section, "Mute", g->BoolToText(Clock->FMute));
    ini.WriteString(Section, "Quarter", g->BoolToText(Clock->FQuarter));
    ini.WriteString(Section, "EnhancedHands", g->BoolToText(Clock->FEnhancedHands));
    ini.WriteString(Section, "AllowDrag", g->BoolToText(Clock->FAllowDrag));
    ini.WriteString(Section, "OnTop", g->BoolToText(Clock->IsOnTop()));
    ini.WriteString(Section, "ChimeName", Clock->FChimeName);
    ini.WriteString(Section, "DialName", Clock->FDialName);
    ini.WriteString(Section, "StyleName", Clock->FStyleName);
    ini.WriteString(Section, "X", IntText(Clock->FWindow->Left()));
    ini.WriteString(Section, "Y", IntText(Clock->FWindow->Top()));
    ini.WriteString(Section, "SystemTray", g->BoolToText(Clock->SystemTray()));
    ini.WriteString(Section, "StartMinimised", g->BoolToText(Clock->FStartMinimised));
    // Our own key: a file of a clock that never struck early stays as it was.
    if (Clock->FStrikeOnTheHour || !ini.ReadString(Section, "StrikeOnTheHour", "").empty())
      ini.WriteString(Section, "StrikeOnTheHour", g->BoolToText(Clock->FStrikeOnTheHour));
    if (Clock->FSmooth || !ini.ReadString(Section, "Smooth", "").empty())
      ini.WriteString(Section, "Smooth", g->BoolToText(Clock->FSmooth));
    SaveHushSettings(ini);
    ini.UpdateFile();
  });
}
