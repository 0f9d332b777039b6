/*
 * Turns the text of a score into a TScore in one pass over its lines, stopping at the first fault.
 * Parse strips each line of its comment and ParseLine passes it on as a heading, a setting or a
 * voice line. Voice lines append notes to the open part, each voice keeping its own position in
 * ticks. FinishPart closes a part at the next heading or at the end of the text; only then is its
 * end known, so ringing notes get their lengths there. Fail and FailAt record line and message and
 * give false, which the callers hand up.
 */
#include "tools/tunec/scoreparser.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <utility>

namespace {

// Keeps a slip of the pen from turning into a tune of an hour.
constexpr int32_t MaxPartTicks = 1 << 20;
// Bounds "damp" as well as "ring", since both are read by ParseSeconds, whose messages spell the
// limit out as 10s.
constexpr int32_t MaxRingMillis = 10000;

struct TNamedValue {
  std::string_view Name;
  int Value;
};

// General MIDI program numbers, counted from 0. InstrumentHint lists the same names and has to
// change along with this table.
constexpr std::array<TNamedValue, 5> Instruments{{
    {"celesta", 8},
    {"glockenspiel", 9},
    {"music-box", 10},
    {"vibraphone", 11},
    {"tubular-bells", 14},
}};

// Starts with the quote that closes the rejected name, so callers append it directly after that
// name.
constexpr const char* InstrumentHint = "': use celesta, glockenspiel, music-box, vibraphone or tubular-bells";

constexpr std::array<TNamedValue, 6> Dynamics{{
    {"pp", 36}, {"p", 50}, {"mp", 64}, {"mf", 80}, {"f", 96}, {"ff", 112},
}};

// Sharps (negative: flats) of each major and minor key.
constexpr std::array<TNamedValue, 30> Keys{{
    {"Cb", -7}, {"Gb", -6}, {"Db", -5}, {"Ab", -4}, {"Eb", -3}, {"Bb", -2},
    {"F", -1},  {"C", 0},   {"G", 1},   {"D", 2},   {"A", 3},   {"E", 4},
    {"B", 5},   {"F#", 6},  {"C#", 7},  {"Abm", -7}, {"Ebm", -6}, {"Bbm", -5},
    {"Fm", -4}, {"Cm", -3}, {"Gm", -2}, {"Dm", -1}, {"Am", 0},  {"Em", 1},
    {"Bm", 2},  {"F#m", 3}, {"C#m", 4}, {"G#m", 5}, {"D#m", 6}, {"A#m", 7},
}};

constexpr int AccentBoost = 16;
// Stands in for a length not known yet. Written lengths are above zero, so it can't be mistaken
// for one, and FinishPart replaces it in every note of the part.
constexpr int32_t LetRingLength = -1;

template <size_t N>
const TNamedValue* Lookup(const std::array<TNamedValue, N>& table, std::string_view name) {
  for (const TNamedValue& entry : table)
    if (entry.Name == name) return &entry;
  return nullptr;
}

// Also drops the "\r" that a Windows line end leaves behind, as Parse splits at "\n" alone.
std::string_view Trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

// "#" after a blank or at the start of a line begins a comment; in a note it
// is a sharp.
size_t CommentStart(std::string_view line) {
  for (size_t i = 0; i < line.size(); ++i)
    if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) return i;
  // Without a comment the whole length comes back, so the caller's substr keeps the entire line.
  return line.size();
}

// Splits at blanks; brackets and bar lines are tokens of their own even when
// written against a note ("[E3", "B3]").
std::vector<std::string_view> Tokens(std::string_view text) {
  std::vector<std::string_view> tokens;
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
    } else if (c == '[' || c == ']' || c == '|') {
      tokens.push_back(text.substr(i, 1));
      ++i;
    } else {
      size_t j = i;
      while (j < text.size() && text[j] != ' ' && text[j] != '\t' && text[j] != '\r' &&
             text[j] != '[' && text[j] != ']' && text[j] != '|')
        ++j;
      tokens.push_back(text.substr(i, j - i));
      i = j;
    }
  }
  return tokens;
}

// Accepts only a number that fills the whole text: "72x", "+5" and values too big for an int fail,
// while "-5" passes, so callers check the sign themselves. Trailing characters make it fail after
// value has already been written.
bool ParseInt(std::string_view text, int& value) {
  if (text.empty()) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

bool IsVoiceName(std::string_view name) {
  if (name.empty()) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           c == '-' || c == '_';
  });
}

// "C4" is key 60; gives -1 for anything that is not a note.
int NoteKey(std::string_view token) {
  // Semitones above C of the same octave, which is why A and B, first in the alphabet, have the
  // highest steps.
  static constexpr int Steps[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  if (token.size() < 2 || token[0] < 'A' || token[0] > 'G') return -1;
  int key = Steps[token[0] - 'A'];
  size_t i = 1;
  if (token[i] == '#') {
    ++key;
    ++i;
  } else if (token[i] == 'b') {
    --key;
    ++i;
  }
  int octave = 0;
  // A lone "C#" or "Cb" ends up here with an empty octave and fails in ParseInt.
  if (!ParseInt(token.substr(i), octave) || octave < -1 || octave > 9) return -1;
  // Octave -1 begins at key 0, so "Bb5" gives 11 - 1 + 12 * 6 = 82. The result can leave the MIDI
  // range at both ends: "B9" gives 131 and "Cb-1" gives -1; ParseStrike turns both away.
  return key + 12 * (octave + 1);
}

// Cuts off after two decimals and drops a trailing zero: with 120 ticks to the beat, 420 gives
// "3.5" and 40 gives "0.33".
std::string BeatsText(int32_t ticks, int32_t beatTicks) {
  const int32_t whole = ticks / beatTicks;
  const int32_t hundredths = (ticks % beatTicks) * 100 / beatTicks;
  std::string text = std::to_string(whole);
  if (hundredths != 0) {
    text += '.';
    text += char('0' + hundredths / 10);
    if (hundredths % 10 != 0) text += char('0' + hundredths % 10);
  }
  return text;
}

const char* PartName(TPartKind kind) {
  switch (kind) {
    case TPartKind::Intro: return "intro";
    case TPartKind::Chimes: return "chimes";
    case TPartKind::Dong: return "dong";
  }
  return "?";
}

}  // namespace

// Resets all that an earlier run left, so one parser can read several scores. FScore points at the
// caller's score while the lines are read.
bool TScoreParser::Parse(std::string_view text, TScore& score) {
  score = TScore();
  FScore = &score;
  FFileSettings = TSettings();
  FPart = nullptr;
  FFileTicksAllowed = true;
  FLine = 0;
  FError.clear();
  FErrorLine = 0;
  FErrorMessage.clear();

  size_t start = 0;
  while (start < text.size()) {
    // Without a further "\n", find gives npos and min takes the end of the text; start then passes
    // the size and the loop ends. A final newline therefore adds no empty line to the count.
    const size_t end = std::min(text.find('\n', start), text.size());
    ++FLine;
    std::string_view line = text.substr(start, end - start);
    line = line.substr(0, CommentStart(line));
    if (!ParseLine(Trim(line))) return false;
    start = end + 1;
  }
  // No heading follows the last part, so it is closed here; an overlong part is then reported at
  // the last line.
  if (!FinishPart()) return false;
  if (score.Parts.empty()) return Fail("no part: a score needs [intro], [chimes] or [dong]");
  return true;
}

// Tells the three kinds of line apart by their first word. Only that word is searched for a colon,
// and notes may follow the colon without a blank: "hour:E3" gives the name "hour" and the body
// "E3".
bool TScoreParser::ParseLine(std::string_view line) {
  if (line.empty()) return true;
  if (line.front() == '[' && line.back() == ']' && line.find(' ') == std::string_view::npos)
    return ParseHeading(line.substr(1, line.size() - 2));

  const size_t blank = line.find_first_of(" \t");
  const std::string_view word = line.substr(0, blank);
  const size_t colon = word.find(':');
  if (colon != std::string_view::npos) {
    const std::string_view name = word.substr(0, colon);
    if (!IsVoiceName(name)) return Fail("'" + std::string(name) + "' is no voice name");
    return ParseVoiceLine(name, line.substr(colon + 1));
  }
  std::vector<std::string_view> args = Tokens(line);
  // The line is neither empty nor blank here, so there is a first token to remove: the keyword,
  // which is already in word.
  args.erase(args.begin());
  return ParseSetting(word, args);
}

bool TScoreParser::ParseHeading(std::string_view heading) {
  TPartKind kind;
  if (heading == "intro") {
    kind = TPartKind::Intro;
  } else if (heading == "chimes") {
    kind = TPartKind::Chimes;
  } else if (heading == "dong") {
    kind = TPartKind::Dong;
  } else {
    return Fail("unknown part [" + std::string(heading) + "]: the parts are [intro], [chimes] and [dong]");
  }
  // Closing the old part comes first: it clears FPart, which points into Parts and would dangle
  // once emplace_back moves the elements. It also lets a fault in the old part be reported before
  // one in this heading.
  if (!FinishPart()) return false;
  for (const TPart& part : FScore->Parts)
    if (part.Kind == kind) return Fail("part [" + std::string(heading) + "] given twice");

  // Notes are stored in ticks, so the resolution has to stand before the first part and hold for
  // all of them.
  FFileTicksAllowed = false;
  FScore->Parts.emplace_back();
  FPart = &FScore->Parts.back();
  FPart->Kind = kind;
  FPartLine = FLine;
  // A copy, so changes inside this part don't reach the parts after it.
  FPartSettings = FFileSettings;
  FRingMillis = 0;
  FVoiceStates.clear();
  return true;
}

// Checks the keyword, then the number of values, then whether the setting may still change, and
// last the value itself. An instrument may change between voice lines, because a voice takes its
// program when it begins; a ring may follow the notes, because FinishPart is the first to use it.
bool TScoreParser::ParseSetting(std::string_view keyword, const std::vector<std::string_view>& args) {
  const std::string name(keyword);
  const bool known = keyword == "tempo" || keyword == "time" || keyword == "key" ||
                     keyword == "instrument" || keyword == "ticks" || keyword == "ring" ||
                     keyword == "damp" || keyword == "level";
  if (!known) return Fail("'" + name + "' is neither a setting, a part heading nor a voice line (voice lines read \"name: notes\")");
  if (args.size() != 1) return Fail(name + " takes one value");
  const std::string_view value = args[0];
  const std::string valueText(value);

  // Bar lines are checked against the time signature while voice lines are read, and one tempo,
  // time and key is stored for the whole part, so a later change would contradict what was already
  // read.
  const bool musical = keyword == "tempo" || keyword == "time" || keyword == "key";
  if (musical && FPart != nullptr && !FPart->Voices.empty())
    return Fail(name + " must come before the first voice line of the part");
  TSettings& settings = FPart != nullptr ? FPartSettings : FFileSettings;

  if (keyword == "tempo") {
    int bpm = 0;
    if (!ParseInt(value, bpm) || bpm < 20 || bpm > 300)
      return Fail("tempo '" + valueText + "': give quarter notes per minute, 20 to 300");
    // Adding half the divisor rounds to the nearest microsecond: tempo 66 gives 60000033 / 66 =
    // 909091, where plain division would give 909090.
    settings.QuarterMicros = uint32_t((60000000 + bpm / 2) / bpm);
  } else if (keyword == "time") {
    const size_t slash = value.find('/');
    int numerator = 0;
    int denominator = 0;
    if (slash == std::string_view::npos || !ParseInt(value.substr(0, slash), numerator) ||
        !ParseInt(value.substr(slash + 1), denominator) || numerator < 1 || numerator > 32 ||
        (denominator != 1 && denominator != 2 && denominator != 4 && denominator != 8 &&
         denominator != 16))
      return Fail("time '" + valueText + "': write it like 3/4 (denominator 1, 2, 4, 8 or 16)");
    settings.Numerator = uint8_t(numerator);
    settings.Denominator = uint8_t(denominator);
  } else if (keyword == "key") {
    const TNamedValue* key = Lookup(Keys, value);
    if (key == nullptr) return Fail("key '" + valueText + "': write the tonic like E, Bb or F#, minor keys like C#m");
    settings.Sharps = int8_t(key->Value);
    // Of the names in Keys, just the minor ones end in "m", and value is known to be one of them.
    settings.Minor = value.back() == 'm';
  } else if (keyword == "instrument") {
    const TNamedValue* instrument = Lookup(Instruments, value);
    if (instrument == nullptr)
      return Fail("instrument '" + valueText + InstrumentHint);
    settings.Program = uint8_t(instrument->Value);
  } else if (keyword == "ticks") {
    if (!FFileTicksAllowed) return Fail("ticks belongs to the whole file: put it before the first part");
    int ticks = 0;
    if (!ParseInt(value, ticks) || (ticks != 120 && ticks != 192))
      return Fail("ticks '" + valueText + "': use 120 or 192");
    FScore->TicksPerQuarter = uint16_t(ticks);
  } else if (keyword == "level") {
    // StrikeNotes works the level into each velocity as it reads the note, so a later level would
    // miss the notes before it.
    if (FPart != nullptr && !FPart->Voices.empty()) return Fail("level must come before the first voice line of the part");
    // Decibels with at most one decimal: "-3dB", "2.5dB".
    std::string_view number = value;
    // The sign is kept apart from the digits because "-0.5dB" has a whole part of 0, which can't
    // carry it: whole 0 and tenth 5 become -5 tenths.
    const bool negative = !number.empty() && number.front() == '-';
    if (!number.empty() && (number.front() == '-' || number.front() == '+')) number.remove_prefix(1);
    int whole = 0;
    int tenth = 0;
    bool valid = number.size() > 2 && number.substr(number.size() - 2) == "dB";
    if (valid) {
      number.remove_suffix(2);
      const size_t point = number.find('.');
      // Exactly one digit has to follow a point, so "3.dB" and "3.25dB" fail. Testing whole for a
      // negative value rejects a second sign, as in "+-3dB".
      valid = ParseInt(number.substr(0, point), whole) && whole >= 0 &&
              (point == std::string_view::npos ||
               (number.size() == point + 2 && ParseInt(number.substr(point + 1), tenth) && tenth >= 0));
    }
    const int tenths = (whole * 10 + tenth) * (negative ? -1 : 1);
    if (!valid || tenths < -200 || tenths > 200) return Fail("level '" + valueText + "': -20dB to 20dB, like -3dB or 1.5dB");
    settings.LevelTenths = tenths;
  } else if (keyword == "damp") {
    if (FPart != nullptr && !FPart->Voices.empty()) return Fail("damp must come before the first voice line of the part");
    if (value == "on") {
      settings.DampMillis = DampWritten;
    } else if (value == "off") {
      settings.DampMillis = DampNever;
    } else {
      int32_t millis = 0;
      if (value.size() < 2 || value.back() != 's' || !ParseSeconds("damp", value, millis))
        return Fail("damp '" + valueText + "': on, off or seconds, like 2.5s");
      settings.DampMillis = millis;
    }
  } else {  // ring
    if (FPart == nullptr) return Fail("ring belongs to a part: put it after the part heading");
    if (!ParseSeconds("ring", value, FRingMillis)) return false;
  }
  return true;
}

// Reads a time such as "2.5s" into milliseconds, for ring and damp alike. On failure millis keeps
// its old value unless the last limit check is the one that fails.
bool TScoreParser::ParseSeconds(std::string_view keyword, std::string_view value, int32_t& millis) {
  const std::string text = std::string(keyword) + " '" + std::string(value) + "'";
  int seconds = 0;
  int thousandths = 0;
  std::string_view number = value;
  if (number.size() < 2 || number.back() != 's') return Fail(text + ": give seconds, like 2.5s");
  number.remove_suffix(1);
  const size_t point = number.find('.');
  std::string_view fraction;
  if (point != std::string_view::npos) {
    fraction = number.substr(point + 1);
    number = number.substr(0, point);
  }
  std::string padded(fraction);
  // Fills the fraction up to thousandths: "5" becomes "500", so "2.5s" gives 2 * 1000 + 500 =
  // 2500. A fraction of more than three digits is cut here but refused just below by its own
  // length.
  padded.resize(3, '0');
  if (!ParseInt(number, seconds) || fraction.size() > 3 || (!fraction.empty() && !ParseInt(padded, thousandths)) ||
      seconds < 0 || thousandths < 0)
    return Fail(text + ": give seconds, like 2.5s");
  // Checked before multiplying, so a huge number of seconds can't overflow; "10.5s" passes here
  // and is caught by the check on the sum.
  if (seconds > MaxRingMillis / 1000) return Fail(text + ": at most 10s");
  millis = seconds * 1000 + thousandths;
  if (millis > MaxRingMillis) return Fail(text + ": at most 10s");
  return true;
}

// Finds the voice by name or begins it, then works through the tokens from left to right. Length
// and loudness live in the voice's state, so they carry over to later lines of the same voice but
// not to other voices.
bool TScoreParser::ParseVoiceLine(std::string_view name, std::string_view body) {
  if (FPart == nullptr) return Fail("voice line before the first part heading");
  size_t index = 0;
  while (index < FPart->Voices.size() && FPart->Voices[index].Name != name) ++index;
  if (index == FPart->Voices.size()) {
    if (index == 4) return Fail("a part has at most four voices");
    TVoice voice;
    voice.Name = std::string(name);
    voice.Channel = uint8_t(index);
    // With this entry at tick 0 Programs is never empty, which SetProgram relies on.
    voice.Programs.push_back({0, FPartSettings.Program});
    // Damp can't change once the part has a voice, so all voices of a part agree on the pedal.
    voice.Pedal = FPartSettings.DampMillis == DampNever;
    FPart->Voices.push_back(voice);
    // Pushed together with the voice: FVoiceStates and Voices share one index, here and in
    // FinishPart.
    FVoiceStates.push_back({FScore->TicksPerQuarter, 80, {}});
  }
  TVoice& voice = FPart->Voices[index];
  TVoiceState& state = FVoiceStates[index];

  const std::vector<std::string_view> tokens = Tokens(body);
  for (size_t at = 0; at < tokens.size(); ++at) {
    const std::string_view token = tokens[at];
    const std::string text(token);
    if (token == "[") {
      if (!ParseChord(tokens, at, voice, state)) return false;
    } else if (token == "]") {
      return Fail("']' without '['");
    } else if (token == "|") {
      if (!CheckBar(voice)) return false;
    } else if (token == "r") {
      if (!Advance(voice, state.Length)) return false;
    } else if (token.front() == '@') {
      const TNamedValue* instrument = Lookup(Instruments, token.substr(1));
      if (instrument == nullptr)
        return Fail("instrument '" + text.substr(1) + InstrumentHint);
      if (!SetProgram(voice, uint8_t(instrument->Value))) return false;
    } else if (const TNamedValue* dynamic = Lookup(Dynamics, token)) {
      state.Velocity = uint8_t(dynamic->Value);
    } else if (token.front() == 'v' && token.size() > 1) {
      int velocity = 0;
      if (!ParseInt(token.substr(1), velocity) || velocity < 1 || velocity > 127)
        return Fail("loudness '" + text + "': v1 to v127");
      state.Velocity = uint8_t(velocity);
    } else if (token.front() >= 'A' && token.front() <= 'G') {
      TStrike strike;
      if (!ParseStrike(token, strike)) return Fail("'" + text + "' is no note (write C4, F#3, Bb5)");
      if (!StrikeNotes({strike}, voice, state)) return false;
    } else {
      int32_t length = 0;
      if (!ParseLength(token, length)) return false;
      state.Length = length;
    }
  }
  return true;
}

// Starts with at on "[" and on success leaves it on "]", which the caller's loop then steps over.
// Only notes may stand between the brackets; a length, rest or bar line there is an error.
bool TScoreParser::ParseChord(const std::vector<std::string_view>& tokens, size_t& at, TVoice& voice,
                              TVoiceState& state) {
  std::vector<TStrike> strikes;
  for (++at; at < tokens.size() && tokens[at] != "]"; ++at) {
    const std::string_view token = tokens[at];
    TStrike strike;
    if (!ParseStrike(token, strike)) return Fail("'" + std::string(token) + "' in a chord is no note");
    // Compares keys, not spelling, so "C#4" and "Db4" clash. FinishPart counts on this: a ringing
    // note with its own key struck again at the same tick would get length 0.
    for (const TStrike& other : strikes)
      if (other.Key == strike.Key) return Fail("'" + std::string(token) + "' twice in a chord");
    strikes.push_back(strike);
  }
  if (at == tokens.size()) return Fail("chord not closed with ']' on its line");
  if (strikes.empty()) return Fail("empty chord");
  return StrikeNotes(strikes, voice, state);
}

// Takes the marks off the end in either order, each at most once, then reads the rest as a note.
// It sets no message; the callers word the error to suit a single note or a chord.
bool TScoreParser::ParseStrike(std::string_view token, TStrike& strike) {
  while (!token.empty() && (token.back() == '>' || token.back() == '~')) {
    bool& mark = token.back() == '>' ? strike.Accent : strike.LetRing;
    if (mark) return false;
    mark = true;
    token.remove_suffix(1);
  }
  const int key = NoteKey(token);
  if (key < 0 || key > 127) return false;
  strike.Key = uint8_t(key);
  return true;
}

// Puts all the notes at the voice's present tick and moves on once, by the written length, even
// where they ring longer.
bool TScoreParser::StrikeNotes(const std::vector<TStrike>& strikes, TVoice& voice, TVoiceState& state) {
  for (const TStrike& strike : strikes) {
    const int written = std::min(127, state.Velocity + (strike.Accent ? AccentBoost : 0));
    // A velocity of 0 would mean note-off in MIDI, hence the lower bound of 1. Example: mf with an
    // accent is 80 + 16 = 96; at -3dB the tenths are -30, the factor is 10^(-0.075) = 0.841, and
    // the result is 81.
    const int velocity = std::clamp(int(std::lround(written * std::pow(10.0, FPartSettings.LevelTenths / 400.0))), 1, 127);
    // A let-ring note learns its length when the part ends.
    // Under the pedal a note keeps its written length.
    const int32_t damp = FPartSettings.DampMillis;
    const bool rings = strike.LetRing || damp >= 0;
    voice.Notes.push_back({voice.End, rings ? LetRingLength : state.Length, strike.Key, uint8_t(velocity)});
    // One entry for every note, ringing or not, so that RingTicks and Notes keep the same index. A
    // "~" overrides a damp time: -1 sets no limit.
    state.RingTicks.push_back(!strike.LetRing && damp >= 0 ? TicksOf(damp) : -1);
  }
  return Advance(voice, state.Length);
}

bool TScoreParser::Advance(TVoice& voice, int32_t length) {
  // Written as a subtraction so that the sum is never formed when it would pass the limit.
  if (voice.End > MaxPartTicks - length) return Fail("the part is far too long");
  voice.End += length;
  return true;
}

// Tests only the position, so a bar line at the very start or two in a row pass. In 3/4 with 120
// ticks a bar is 360; a voice at 420 is 60 ticks over, reported as 0.5 beats into bar 2.
bool TScoreParser::CheckBar(const TVoice& voice) {
  const int32_t bar = BarTicks();
  const int32_t into = voice.End % bar;
  if (into == 0) return true;
  const int32_t beat = FScore->TicksPerQuarter * 4 / FPartSettings.Denominator;
  return Fail("bar line " + BeatsText(into, beat) + " beats into bar " + std::to_string(voice.End / bar + 1) +
              " (a bar has " + std::to_string(FPartSettings.Numerator) + ")");
}

bool TScoreParser::SetProgram(TVoice& voice, uint8_t program) {
  TProgramChange& last = voice.Programs.back();
  if (last.Program == program) return true;
  // No note has sounded since the last change: replace it rather than send two.
  if (last.Tick == voice.End) {
    last.Program = program;
    // The replacement may undo the change before it: with program 14 from tick 0 and 11 set at
    // 480, going back to 14 at 480 leaves two equal entries, so the second is dropped.
    if (voice.Programs.size() >= 2 && voice.Programs[voice.Programs.size() - 2].Program == program)
      voice.Programs.pop_back();
    return true;
  }
  voice.Programs.push_back({voice.End, program});
  return true;
}

bool TScoreParser::FinishPart() {
  if (FPart == nullptr) return true;
  TPart& part = *FPart;
  // Cleared before any check can fail, so a part is closed only once. FPartSettings and
  // FVoiceStates still belong to it until the next heading resets them.
  FPart = nullptr;
  bool sounds = false;
  for (const TVoice& voice : part.Voices) sounds = sounds || !voice.Notes.empty();
  // Reported at the part's heading, since the current line may already be the next heading or the
  // end of the text.
  if (!sounds) return FailAt(FPartLine, std::string("part [") + PartName(part.Kind) + "] has no notes");
  part.QuarterMicros = FPartSettings.QuarterMicros;
  part.Numerator = FPartSettings.Numerator;
  part.Denominator = FPartSettings.Denominator;
  part.Sharps = FPartSettings.Sharps;
  part.Minor = FPartSettings.Minor;
  int32_t end = 0;
  for (const TVoice& voice : part.Voices) end = std::max(end, voice.End);
  const int32_t ring = TicksOf(FRingMillis);
  if (int64_t(end) + ring > MaxPartTicks) return Fail("the part is far too long");
  part.End = end + ring;
  // A ringing note is damped by the next strike of its key, by its longest
  // ring, or by the part's end, which lies after the ring.
  for (size_t v = 0; v < part.Voices.size(); ++v) {
    TVoice& voice = part.Voices[v];
    for (size_t i = 0; i < voice.Notes.size(); ++i) {
      TNote& note = voice.Notes[i];
      if (note.Length != LetRingLength) continue;
      int32_t release = part.End;
      const int32_t most = FVoiceStates[v].RingTicks[i];
      // A short damp time can round to 0 ticks; at least one keeps the note from vanishing.
      if (most >= 0) release = std::min(release, note.Tick + std::max(most, 1));
      // Notes are stored in the order they are struck, so the first later one with this key is the
      // next strike. Other voices are not looked at.
      for (size_t j = i + 1; j < voice.Notes.size(); ++j) {
        if (voice.Notes[j].Key == note.Key) {
          release = std::min(release, voice.Notes[j].Tick);
          break;
        }
      }
      note.Length = release - note.Tick;
    }
  }
  return true;
}

// At the part's tempo, rounded to the nearest tick.
int32_t TScoreParser::TicksOf(int32_t millis) const {
  const int64_t micros = FPartSettings.QuarterMicros;
  // Doubling both sides adds half a quarter before dividing, which rounds. At 1000000 microseconds
  // and 120 ticks, 2505 ms is 300.6 ticks and gives 301. It needs 64 bits: 10000 ms at 192 ticks
  // already reaches 3840000000.
  return int32_t((int64_t(millis) * 1000 * FScore->TicksPerQuarter * 2 + micros) / (micros * 2));
}

// Adds up the pieces between the "+" signs and sets length only when all are valid. This is also
// the last resort for tokens that ParseVoiceLine recognised as nothing else, hence the broad
// message.
bool TScoreParser::ParseLength(std::string_view token, int32_t& length) {
  const int32_t quarter = FScore->TicksPerQuarter;
  int32_t total = 0;
  std::string_view rest = token;
  while (true) {
    const size_t plus = rest.find('+');
    std::string_view piece = rest.substr(0, plus);
    int32_t ticks = 0;
    // An empty piece, as in "w+" or "+w", becomes a blank and falls to the default, so piece[0] is
    // never read from an empty view.
    switch (piece.empty() ? ' ' : piece[0]) {
      case 'w': ticks = quarter * 4; break;
      case 'h': ticks = quarter * 2; break;
      case 'q': ticks = quarter; break;
      case 'e': ticks = quarter / 2; break;
      case 's': ticks = quarter / 4; break;
      default: return Fail("'" + std::string(token) + "' is neither a note, a length, a loudness nor a rest");
    }
    int32_t times = 1;
    int32_t parts = 1;
    if (piece.size() == 2 && piece[1] == '.') {
      times = 3;
      parts = 2;
    } else if (piece.size() == 2 && piece[1] == '3') {
      times = 2;
      parts = 3;
    } else if (piece.size() != 1) {
      return Fail("'" + std::string(token) + "' is neither a note, a length, a loudness nor a rest");
    }
    if (ticks * times % parts != 0)
      return Fail("length '" + std::string(token) + "' does not fit " + std::to_string(quarter) +
                  " ticks per quarter note");
    // Multiplies before dividing to stay exact: at 120 ticks "e." is 60 * 3 / 2 = 90 and "s3" is
    // 30 * 2 / 3 = 20.
    ticks = ticks * times / parts;
    total += ticks;
    if (plus == std::string_view::npos) break;
    rest = rest.substr(plus + 1);
  }
  length = total;
  return true;
}

int32_t TScoreParser::BarTicks() const {
  // Always a whole number above zero: four quarters are 480 or 768 ticks, and both divide by each
  // denominator up to 16.
  return int32_t(FScore->TicksPerQuarter) * 4 * FPartSettings.Numerator / FPartSettings.Denominator;
}

bool TScoreParser::Fail(std::string message) { return FailAt(FLine, std::move(message)); }

bool TScoreParser::FailAt(int line, std::string message) {
  FErrorLine = std::max(line, 1);
  FErrorMessage = std::move(message);
  FError = "line " + std::to_string(FErrorLine) + ": " + FErrorMessage;
  return false;
}
