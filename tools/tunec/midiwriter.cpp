#include "tools/tunec/midiwriter.h"

#include <algorithm>
#include <array>

namespace {

struct TEvent {
  int32_t Tick;
  int Order;  // at one tick: releases, then instruments and the pedal, then strikes
  std::array<uint8_t, 3> Bytes;
  int Size;
};

void PutBig(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8) out.push_back(uint8_t(value >> shift));
}

void PutVarLen(std::vector<uint8_t>& out, uint32_t value) {
  uint8_t groups[5];
  int count = 0;
  do {
    groups[count++] = uint8_t(value & 0x7F);
    value >>= 7;
  } while (value != 0);
  while (count > 1) out.push_back(groups[--count] | 0x80);
  out.push_back(groups[0]);
}

void PutTrack(std::vector<uint8_t>& out, const std::vector<uint8_t>& body) {
  out.insert(out.end(), {'M', 'T', 'r', 'k'});
  PutBig(out, uint32_t(body.size()), 4);
  out.insert(out.end(), body.begin(), body.end());
}

void PutEndOfTrack(std::vector<uint8_t>& body, uint32_t delta) {
  PutVarLen(body, delta);
  body.insert(body.end(), {0xFF, 0x2F, 0x00});
}

std::vector<uint8_t> ConductorTrack(const TPart& part) {
  uint8_t power = 0;
  while ((1u << power) < part.Denominator) ++power;
  std::vector<uint8_t> body = {
      0x00, 0xFF, 0x58, 0x04, part.Numerator, power, uint8_t(96 / part.Denominator), 0x08,
      0x00, 0xFF, 0x59, 0x02, uint8_t(part.Sharps), uint8_t(part.Minor ? 1 : 0),
      0x00, 0xFF, 0x51, 0x03,
  };
  PutBig(body, part.QuarterMicros, 3);
  PutEndOfTrack(body, uint32_t(part.End));
  return body;
}

std::vector<uint8_t> VoiceTrack(const TVoice& voice, int32_t end) {
  const uint8_t channel = voice.Channel;
  std::vector<TEvent> events;
  for (const TProgramChange& change : voice.Programs)
    events.push_back({change.Tick, 1, {uint8_t(0xC0 | channel), change.Program, 0}, 2});
  if (voice.Pedal) events.push_back({0, 1, {uint8_t(0xB0 | channel), 64, 127}, 3});
  for (const TNote& note : voice.Notes) {
    events.push_back({note.Tick, 2, {uint8_t(0x90 | channel), note.Key, note.Velocity}, 3});
    // A release is a strike of loudness 0, which lets running status carry it.
    events.push_back({std::min(note.Tick + note.Length, end), 0, {uint8_t(0x90 | channel), note.Key, 0}, 3});
  }
  std::stable_sort(events.begin(), events.end(), [](const TEvent& a, const TEvent& b) {
    return a.Tick != b.Tick ? a.Tick < b.Tick : a.Order < b.Order;
  });

  std::vector<uint8_t> body;
  int32_t now = 0;
  uint8_t status = 0;
  for (const TEvent& event : events) {
    PutVarLen(body, uint32_t(event.Tick - now));
    now = event.Tick;
    if (event.Bytes[0] != status) body.push_back(event.Bytes[0]);
    status = event.Bytes[0];
    body.insert(body.end(), event.Bytes.begin() + 1, event.Bytes.begin() + event.Size);
  }
  PutEndOfTrack(body, uint32_t(end - now));
  return body;
}

}  // namespace

std::vector<uint8_t> TMidiWriter::Write(const TPart& part, uint16_t ticksPerQuarter) {
  std::vector<uint8_t> out = {'M', 'T', 'h', 'd'};
  PutBig(out, 6, 4);
  PutBig(out, 1, 2);
  PutBig(out, uint32_t(1 + part.Voices.size()), 2);
  PutBig(out, ticksPerQuarter, 2);
  PutTrack(out, ConductorTrack(part));
  for (const TVoice& voice : part.Voices) PutTrack(out, VoiceTrack(voice, part.End));
  return out;
}
