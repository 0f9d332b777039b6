/*
 * Gathers small services for the rest of the program: error messages, the single-instance lock,
 * number and text conversion, text scrambling, random numbers and a few form and menu helpers.
 * General creates the one TGeneral on first use and ReleaseGeneral drops it; the random engine and
 * three replaceable hooks live beside it at file level. SupportStartup has to run before the first
 * random number, or the engine delivers the same sequence in every run.
 */
#include "support/general.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale>
#include <new>
#include <random>

#include "platform/application.h"
#include "platform/files.h"
#include "platform/form.h"
#include "platform/guard.h"
#include "platform/instancechannel.h"
#include "platform/menu.h"
#include "platform/msgbox.h"
#include "platform/streams.h"
#include "platform/winconst.h"
#include "support/datafolders.h"
#include "support/help.h"
#include "support/language.h"
#include "support/paths.h"
#include "support/scramblekeys.h"

namespace {

std::unique_ptr<TGeneral> instance;
std::function<void()> endProgramHook;
std::function<int(int)> randomSource;
std::function<void(const std::string&)> showErrorHook;
std::mt19937& Engine() {
  static std::mt19937 engine;
  return engine;
}

// Goes from left to right and never searches what it has inserted, so turning one quote into two
// comes to an end. An empty search text would match without moving on, hence the early return.
void Replace(std::string& text, const std::string& search, const std::string& replacement) {
  if (search.empty()) return;
  std::string result;
  std::size_t from = 0;
  for (std::size_t at; (at = text.find(search, from)) != std::string::npos; from = at + search.size()) {
    result.append(text, from, at - from);
    result += replacement;
  }
  result.append(text, from, std::string::npos);
  text = std::move(result);
}

// Combines each byte with the key, which repeats when it is shorter than the data. Kinds 0 and 1
// undo each other, and so do 2 and 3, with 2 followed by 3 giving back only bytes of 14 and above.
// An unknown kind returns the data unchanged.
std::string Cipher(const std::string& data, std::string_view key, int kind) {
  if (key.empty()) key = kDefaultCipherKey;
  std::string result = data;
  for (std::size_t i = 0; i < data.size(); ++i) {
    int d = static_cast<unsigned char>(data[i]);
    int k = static_cast<unsigned char>(key[i % key.size()]);
    int out = d;
    switch (kind) {
      case 0: out = (d + k) & 255; break;
      case 1: out = (d - k) & 255; break;
      case 2: {
        // A sum past 255 continues at 14, so bytes 0 to 13 never appear.
        int s = d + k;
        out = s <= 255 ? s : (s - 242) & 255;
        break;
      }
      // The way back from kind 2: 200 with key byte 100 made 300 and was stored as 58; here 58 -
      // 100 = -42 lies below 14, and adding 242 gives 200 again.
      case 3: {
        int t = d - k;
        out = t >= 14 ? t : (t + 242) & 255;
        break;
      }
      default: break;
    }
    result[i] = static_cast<char>(out);
  }
  return result;
}

char UserDecimalSeparator() {
  // Constructing the user's locale throws when the environment names one the system lacks; the
  // point then serves as separator.
  return GuardValue('.', [] { return std::use_facet<std::numpunct<char>>(std::locale("")).decimal_point(); });
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads the number into the form from_chars takes ("." as separator, no
// "+"); false when the text is not a number in the user's notation.
bool NormalNumber(const std::string& text, char separator, std::string& number) {
  // The result is appended to number, so the caller passes it in empty. With a comma as separator,
  // " +1,5e3 " becomes "1.5e3"; blanks are accepted around the number but not inside it.
  std::size_t i = 0, n = text.size();
  while (i < n && IsBlank(text[i])) ++i;
  if (i < n && (text[i] == '+' || text[i] == '-')) {
    if (text[i] == '-') number += '-';
    ++i;
  }
  // Digits on both sides of the separator count together, so a number may start or end with the
  // separator, but a separator alone is refused.
  int mantissaDigits = 0;
  for (; i < n && IsDigit(text[i]); ++i, ++mantissaDigits) number += text[i];
  if (i < n && text[i] == separator) {
    number += '.';
    for (++i; i < n && IsDigit(text[i]); ++i, ++mantissaDigits) number += text[i];
  }
  if (mantissaDigits == 0) return false;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    number += 'e';
    ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) number += text[i++];
    int exponentDigits = 0;
    for (; i < n && IsDigit(text[i]); ++i, ++exponentDigits) number += text[i];
    if (exponentDigits == 0) return false;
  }
  while (i < n && IsBlank(text[i])) ++i;
  return i == n;
}

// Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. Since floor is
// used, the fraction is never negative, whatever the sign of the value.
double RoundHalfEven(double value) {
  double below = std::floor(value);
  double fraction = value - below;
  if (fraction > 0.5) return below + 1;
  if (fraction < 0.5) return below;
  return std::fmod(below, 2.0) == 0 ? below : below + 1;
}

}  // namespace

void TGeneral::ShowError(const std::string& text) {
  // The hook replaces the message box altogether and receives the text untranslated.
  if (showErrorHook) {
    Guard([&] { showErrorHook(text); });
    return;
  }
  Guard([&] { MessageBox(Application()->Handle(), Translate(text), Translate("Error"), MB_ICONERROR | MB_OK); });
}

// Does not return: the hook runs first, and the process then exits with code 1 even if the hook
// fails.
void TGeneral::FatalOutOfMemory() {
  ShowError("Out of memory");
  if (endProgramHook) Guard([] { endProgramHook(); });
  std::exit(1);
}

bool TGeneral::AlreadyRunning(const std::string& name) {
  // Starts out as true, so every failure on the way counts as already running; only a lock that is
  // really held turns it to false.
  bool result = true;
  std::string lockName;
  // Why the start cannot go on when no other instance is the reason.
  std::string refusal;
  Guard([&] {
    TPaths paths;
    FName = name.empty() ? paths.StripExtension(FileNameOf(ProgramFilePath())) : name;
    // Asked before DataPath, so that a missing home folder is reported by name instead of passing
    // for a second instance.
    if (HomeFolderPath().empty()) {
      refusal = "no home folder: HOME is not set and the user has no entry in the password database";
      return;
    }
    // Without the data root there is no agreed place for the lock: a bare
    // name would land in whatever folder the program was started from.
    std::string folder = DataPath("System\\Critical\\Active\\");
    if (folder.empty()) return;
    lockName = folder + paths.StripExtension(FName);
    // Exclusive, so that a lock file that another instance holds is
    // neither truncated nor rewritten: this open fails instead.
    const bool written = Guard([&] {
      // The stream lives only in this inner function, so its exclusive hold is gone before
      // HoldLockFile asks for the same file.
      TFileStream create(lockName, fmCreate, fmShareExclusive);
      const char zero = 0;
      create.SetPosition(0);
      create.WriteBuffer(&zero, 1);
    });
    bool notLockable = false;
    int handle = HoldLockFile(lockName, &notLockable);
    if (notLockable)
      refusal = "the instance lock " + NativePath(lockName) + " is not a regular file that can be locked";
    // Both steps must succeed; a lock gained after a failed write is given back.
    if (!written || handle < 0) {
      ReleaseLockFile(handle);
      return;
    }
    // Kept in the object, because the lock has to outlast this call.
    FLockFile = handle;
    result = false;
  });
  if (!refusal.empty()) {
    // Not a second instance: the user must hear why nothing starts.
    std::fprintf(stderr, "tocsal: %s\n", refusal.c_str());
    // Ends the process at once, without running exit handlers or the destructors of static
    // objects.
    std::_Exit(1);
  }
  FHolderAnswered = false;
  Guard([&] {
    if (lockName.empty()) return;
    // Where the session has no private runtime folder, the channel's socket
    // lives in a folder of the program's own beside the lock.
    const std::string fallback = FolderOf(lockName) + "Channel";
    // The instance that holds the lock hears later starts, and a later
    // start asks it to come into view before it ends.
    if (!result) {
      ListenForLaterStarts(lockName, fallback, [] {
        // Looks the instance up at the time of the call instead of capturing this, so a request
        // that arrives after ReleaseGeneral does nothing.
        if (instance && instance->FOnLaterStart) {
          // Calls a copy, so the handler may replace or clear FOnLaterStart while it runs.
          TNotifyEvent event = instance->FOnLaterStart;
          event(instance.get());
        }
      });
    } else {
      FHolderAnswered = AskRunningInstanceToShow(lockName, fallback);
    }
  });
  return result;
}

std::string TGeneral::FilledText(int count, char character) {
  // A negative count must not reach the conversion to size_t, where it would become an enormous
  // length.
  return GuardValue(std::string(), [&] { return count > 0 ? std::string(std::size_t(count), character) : std::string(); });
}

void TGeneral::ReplaceAll(std::string& text, const std::string& search, const std::string& replacement) {
  Guard([&] { Replace(text, search, replacement); });
}

bool TGeneral::TextToBool(const std::string& text) { return text == "1"; }

std::string TGeneral::BoolToText(bool value) { return value ? "1" : "0"; }

// Accepts fractions and exponents in the user's notation and rounds halves to even, so 2.5 gives
// 2. Text that is no number also gives 0, so callers cannot tell it from a real zero.
int TGeneral::TextToInt(const std::string& text) {
  return GuardValue(0, [&] {
    std::string number;
    if (!NormalNumber(text, UserDecimalSeparator(), number)) return 0;
    double value = 0;
    auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error != std::errc() || end != number.data() + number.size()) return 0;
    double rounded = RoundHalfEven(value);
    // Checked before the cast, because converting a double outside the int range is undefined.
    // Written as a negation so that a NaN would fail it too.
    if (!(rounded >= double(INT_MIN) && rounded <= double(INT_MAX))) return 0;
    return int(rounded);
  });
}

std::string TGeneral::CipherText(const std::string& data, const std::string& key, int kind) {
  return GuardValue(std::string(), [&] { return Cipher(data, key, kind); });
}

// A percentage outside 0 to 100 gives black. Each channel is scaled by itself and rounded down:
// 255 at 50 percent becomes 127.
TColor TGeneral::ScaleColor(TColor color, int percent) {
  if (percent < 0 || percent > 100) return 0;
  auto scale = [percent](int channel) { return channel * percent / 100; };
  return RGB(scale(GetRValue(color)), scale(GetGValue(color)), scale(GetBValue(color)));
}

void TGeneral::CenterForm(TForm* form) {
  Guard([&] {
    if (!form) return;
    int width = form->Width(), height = form->Height();
    // A form larger than the screen gets a negative position and sticks out equally on both sides.
    form->SetBounds((ScreenWidth() - width) / 2, (ScreenHeight() - height) / 2, width, height);
  });
}

// Null when memory runs out. A call after ReleaseGeneral creates a new object.
TGeneral* General() {
  if (!instance) instance.reset(new (std::nothrow) TGeneral);
  return instance.get();
}

void ReleaseGeneral() { instance.reset(); }

void SupportStartup() {
  auto now = std::chrono::system_clock::now().time_since_epoch().count();
  // Folds the upper half of the clock value into the lower one, since the engine's seed uses 32
  // bits.
  Engine().seed(std::mt19937::result_type(now ^ (now >> 32)));
}

void SetEndProgramHook(std::function<void()> hook) { endProgramHook = std::move(hook); }

int Random(int range) {
  return GuardValue(0, [&] {
    if (range <= 1) return 0;
    int value = randomSource ? randomSource(range) : std::uniform_int_distribution<int>(0, range - 1)(Engine());
    // A replaced source may return anything; the clamp keeps the result usable as an index below
    // range.
    return std::clamp(value, 0, range - 1);
  });
}

void SetRandomSource(std::function<int(int range)> source) { randomSource = std::move(source); }

void SetShowErrorHook(std::function<void(const std::string& text)> hook) { showErrorHook = std::move(hook); }

std::string RandomKey() {
  return GuardValue(std::string(), [] {
    // Gives 10 to 50 characters, short enough for ScrambleText to store the length in a single
    // byte.
    int length = 10 + Random(41);
    std::string key;
    for (int i = 0; i < length; ++i) key += kKeyAlphabet[std::size_t(Random(kRandomKeyChoices))];
    return key;
  });
}

// Mode 1 scrambles under a fresh random key and mode 0 reverses it; other modes give an empty
// text. The scrambled form is a length byte, the key ciphered with the master key, then the text
// ciphered with the random key. The same text therefore usually looks different each time.
std::string ScrambleText(const std::string& text, int mode) {
  return GuardValue(std::string(), [&] {
    if (text.empty()) return std::string();
    if (mode == 1) {
      std::string key = RandomKey();
      std::string result(1, char(key.size() + 14));
      result += Cipher(key, kMasterKey, 3);
      result += Cipher(text, key, 2);
      // Doubles the quotes last, over all three parts, so that the length byte and the key are
      // covered too.
      Replace(result, "'", "''");
      return result;
    }
    if (mode == 0) {
      std::string scrambled = text;
      // Must come before anything is measured: the length counts undoubled bytes. A key of 25
      // characters even makes the length byte 25 + 14 = 39, a quote itself.
      Replace(scrambled, "''", "'");
      int length = static_cast<unsigned char>(scrambled[0]) - 14;
      // A first byte below 14 cannot come from mode 1.
      if (length < 0) return std::string();
      std::string keyPart = scrambled.substr(1, std::size_t(length));
      std::string body = scrambled.size() > std::size_t(length) + 1 ? scrambled.substr(std::size_t(length) + 1) : std::string();
      std::string key = Cipher(keyPart, kMasterKey, 2);
      return Cipher(body, key, 3);
    }
    return std::string();
  });
}

void TranslateMenu(TMenuItem* item) {
  Guard([&] {
    if (!item) return;
    // A caption of "-" is left as it is. The translation overwrites the caption, so a second run
    // would look up text that is already translated.
    if (item->Caption != "-") item->Caption = Translate(item->Caption);
    for (int i = 0; i < item->Count(); ++i) TranslateMenu(item->Items(i));
  });
}

std::string IntText(int value) {
  return GuardValue(std::string(), [&] { return std::to_string(value); });
}

// Changes only a to z, whatever the locale, so the bytes of UTF-8 characters beyond ASCII stay
// intact.
std::string UpperAscii(const std::string& text) {
  return GuardValue(std::string(), [&] {
    std::string result = text;
    for (char& c : result)
      if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return result;
  });
}

std::string LowerAscii(const std::string& text) {
  return GuardValue(std::string(), [&] {
    std::string result = text;
    for (char& c : result)
      if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return result;
  });
}

std::vector<std::string> TextLines(const std::string& text) {
  return GuardValue(std::vector<std::string>(), [&] {
    std::vector<std::string> lines;
    std::int64_t position = 1;
    for (std::string line; NextLine(position, text, line);) lines.push_back(line);
    return lines;
  });
}

TRect MakeRect(int left, int top, int right, int bottom) { return TRect{left, top, right, bottom}; }

namespace support_detail {
void HideWindowed(TObject* object) noexcept {
  Guard([&] {
    // A null pointer or an object that is no form is passed over. The Guard around it matters
    // because an exception leaving a noexcept function would end the program.
    if (auto* form = dynamic_cast<TForm*>(object)) form->Hide();
  });
}
}  // namespace support_detail
