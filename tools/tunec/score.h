#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A chime set as the score compiler sees it: up to three parts, each of which
// becomes one standard MIDI file. Times are in ticks from the start of the part.

enum class TPartKind { Intro, Chimes, Dong };

struct TNote {
  int32_t Tick = 0;
  int32_t Length = 0;  // the key is released at Tick + Length
  uint8_t Key = 0;
  uint8_t Velocity = 0;
};

struct TProgramChange {
  int32_t Tick = 0;
  uint8_t Program = 0;
};

// One voice is one track on a channel of its own.
struct TVoice {
  std::string Name;
  uint8_t Channel = 0;
  std::vector<TProgramChange> Programs;  // the first one is at tick 0
  std::vector<TNote> Notes;
  int32_t End = 0;  // position after the last note or rest
  // The sustain pedal goes down before the first note and stays down: every
  // note rings until its key is struck again, and the last ones on past the
  // part's end, until the next part resets the synthesizer.
  bool Pedal = false;
};

struct TPart {
  TPartKind Kind = TPartKind::Chimes;
  uint32_t QuarterMicros = 500000;
  uint8_t Numerator = 4;
  uint8_t Denominator = 4;
  int8_t Sharps = 0;  // negative for flats
  bool Minor = false;
  std::vector<TVoice> Voices;
  int32_t End = 0;  // every track ends here: the last voice's end plus the ring
};

struct TScore {
  uint16_t TicksPerQuarter = 120;
  std::vector<TPart> Parts;  // in the order written, each kind at most once
};

// The digit that starts the item name of a part: "0" intro, "1" chimes, "2" dong.
inline char PartPrefix(TPartKind kind) {
  switch (kind) {
    case TPartKind::Intro: return '0';
    case TPartKind::Chimes: return '1';
    case TPartKind::Dong: return '2';
  }
  return '?';
}
