#pragma once

// Score notation of the chime tunes: one .tune file per chime set.
//
// A score is read line by line; blank lines are skipped, and "#" at the start
// of a line or after a blank begins a comment (in a note it is a sharp).
//
// Settings are a keyword and its value on a line of their own. Before the
// first part heading they are the defaults of the whole file; after a heading
// they belong to that part and must come before its first voice line.
//   tempo 72            quarter notes per minute, 20..300 (default 60)
//   time 3/4            time signature; the denominator is 1, 2, 4, 8 or 16
//   key E   key C#m     key signature: the major tonic, or the minor one with "m"
//   instrument celesta  for the voices that begin after it: celesta,
//                       glockenspiel, music-box, vibraphone or tubular-bells
//                       (the default)
//   ticks 192           ticks per quarter note, 120 (default) or 192; whole
//                       file only
//   ring 2.5s           part only: silence after the last voice has ended, so
//                       that the bells die away inside the part (the next part
//                       cuts the sound off)
//   level -3dB          every strike of the part (or the file) softer or louder
//                       by that much, -20dB..20dB in tenths (1.5dB): the
//                       velocities are scaled by 10^(dB/40), the General MIDI
//                       curve of velocity to level
//   damp off            notes ring on as bells do: the sustain pedal is held
//                       through the part and never lifted, so each note rings
//                       until its key is struck again, the last ones on past
//                       the part's end until the next part begins
//   damp 2.5s           each note rings that long after its strike (for
//                       instruments that sustain while held), unless the voice
//                       strikes its key again or the part ends first
//   damp on             the default: each note is released after its length
//
// Part headings: [intro], [chimes], [dong], each at most once. Each part
// becomes one MIDI file: "0<set>.mid", "1<set>.mid", "2<set>.mid".
//
// Voice lines: "name: tokens". Each voice of a part is a track on a channel of
// its own, at most four voices a part; further lines with the same name carry
// the voice on. Tokens:
//   C4 F#3 Bb5       a note: letter A-G, "#" or "b", octave; C4 is MIDI key 60
//   E4>              an accented note, struck harder
//   E4~              a note left to ring until the part ends or the voice
//                    strikes the key again (both marks may follow a note:
//                    E4>~)
//   [E3 B3 E4]       notes struck together
//   r                a rest
//   w h q e s        the length of the notes and rests that follow: whole,
//                    half, quarter, eighth, sixteenth; "." dots it, "3" makes
//                    it a triplet, "+" adds lengths (w+h)
//   pp p mp mf f ff  the loudness of the notes that follow; v1..v127 exactly
//   @vibraphone      the voice changes instrument from here on
//   |                bar line, checked to fall on a whole bar
// With "damp on" every other note sounds for its length and is then released.
// A voice starts with length q and loudness mf.
//
// Example:
//   tempo 66
//   key E
//   [chimes]
//   hour: f h E3
//   ring 1.5s

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/tunec/score.h"

class TScoreParser {
 public:
  // Reads a whole score. On the first fault gives false; Error() then tells
  // the line and what is wrong, and the score is incomplete.
  bool Parse(std::string_view text, TScore& score);

  const std::string& Error() const { return FError; }  // "line N: message"
  int ErrorLine() const { return FErrorLine; }
  const std::string& ErrorMessage() const { return FErrorMessage; }

 private:
  struct TSettings {
    uint32_t QuarterMicros = 1000000;
    uint8_t Numerator = 4;
    uint8_t Denominator = 4;
    int8_t Sharps = 0;
    bool Minor = false;
    uint8_t Program = 14;
    // How long a note sounds: its written length (DampWritten), until its
    // key is struck again or the part ends (DampNever), or at most so many
    // milliseconds after its strike.
    int32_t DampMillis = -1;
    int LevelTenths = 0;  // level in tenths of a decibel
  };
  static constexpr int32_t DampWritten = -1;
  static constexpr int32_t DampNever = -2;
  struct TStrike {
    uint8_t Key = 0;
    bool Accent = false;
    bool LetRing = false;
  };
  struct TVoiceState {
    int32_t Length = 0;
    uint8_t Velocity = 80;
    std::vector<int32_t> RingTicks;  // per ringing note: its longest ring, or -1
  };

  bool ParseLine(std::string_view line);
  bool ParseHeading(std::string_view heading);
  bool ParseSetting(std::string_view keyword, const std::vector<std::string_view>& args);
  bool ParseVoiceLine(std::string_view name, std::string_view body);
  bool ParseChord(const std::vector<std::string_view>& tokens, size_t& at, TVoice& voice,
                  TVoiceState& state);
  bool ParseStrike(std::string_view token, TStrike& strike);
  bool StrikeNotes(const std::vector<TStrike>& strikes, TVoice& voice, TVoiceState& state);
  bool Advance(TVoice& voice, int32_t length);
  bool CheckBar(const TVoice& voice);
  bool SetProgram(TVoice& voice, uint8_t program);
  bool FinishPart();
  bool Fail(std::string message);
  bool FailAt(int line, std::string message);

  bool ParseLength(std::string_view token, int32_t& length);
  bool ParseSeconds(std::string_view keyword, std::string_view value, int32_t& millis);
  int32_t BarTicks() const;
  int32_t TicksOf(int32_t millis) const;

  TScore* FScore = nullptr;
  TSettings FFileSettings;
  TSettings FPartSettings;
  TPart* FPart = nullptr;
  int FPartLine = 0;
  int32_t FRingMillis = 0;
  std::vector<TVoiceState> FVoiceStates;
  bool FFileTicksAllowed = true;
  int FLine = 0;
  std::string FError;
  int FErrorLine = 0;
  std::string FErrorMessage;
};
