/*
 * Rewrites a MIDI file so that it plays at a chosen level, by changing volume events and leaving
 * notes and timing alone. ScaleMidiVolume turns the percentage into one factor, copies the header
 * and walks the chunks; track chunks go through ScaleTrack, which parses them with TReader and
 * builds new event bytes, while other chunks are copied as they are. The result is all or nothing:
 * one chunk or event that cannot be read makes the whole call return its input, so a half-scaled
 * file never comes out.
 */
#include "sound/chimevolume.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <set>

namespace {

constexpr int DefaultChannelVolume = 100;
constexpr std::uint8_t VolumeController = 7;

// The channel volume controller scales amplitude by (value / 127)^2, so a
// factor on its value gives 40 log10(factor) dB.
double ControllerFactor(int percent) { return percent <= 0 ? 0.0 : std::pow(10.0, VolumeDb(percent) / 40.0); }

// A factor of 0 is the mute and gives 0 for every value. Otherwise the product is rounded and kept
// within a data byte: at 50 percent the factor is 10^(-10/40) = 0.562, so 100 becomes 56.
std::uint8_t Scaled(int value, double factor) {
  if (factor <= 0) return 0;
  const long scaled = std::lround(value * factor);
  // A volume above 0 never rounds to silence.
  return std::uint8_t(std::clamp<long>(scaled, value > 0 ? 1 : 0, 127));
}

// Reads forward through the bytes from from up to, not including, to. It keeps a reference, so the
// string must outlive the reader, and from must not exceed to, or the subtraction in Skip would
// wrap.
class TReader {
 public:
  TReader(const std::string& bytes, std::size_t from, std::size_t to) : bytes_(bytes), at_(from), end_(to) {}
  bool AtEnd() const { return at_ >= end_; }
  std::size_t Position() const { return at_; }
  std::optional<std::uint8_t> Byte() {
    if (at_ >= end_) return std::nullopt;
    return std::uint8_t(bytes_[at_++]);
  }
  // Seven bits a byte, high bits first, with the top bit set on all but the last: 0x81 0x48 gives
  // 1 * 128 + 72 = 200. A fourth byte that still announces another one is an error.
  std::optional<std::uint32_t> Number() {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
      auto b = Byte();
      if (!b) return std::nullopt;
      value = (value << 7) | (*b & 0x7F);
      if (!(*b & 0x80)) return value;
    }
    return std::nullopt;
  }
  bool Skip(std::uint32_t count) {
    // Compared with what is left instead of adding to at_ first, so a huge count cannot overflow
    // past the check.
    if (count > end_ - at_) return false;
    at_ += count;
    return true;
  }

 private:
  const std::string& bytes_;
  std::size_t at_;
  std::size_t end_;
};

// Does no bounds check of its own: the caller must have made sure that size bytes exist from at
// on.
std::uint32_t BigEndian(const std::string& bytes, std::size_t at, int size) {
  std::uint32_t value = 0;
  for (int i = 0; i < size; ++i) value = (value << 8) | std::uint8_t(bytes[at + std::size_t(i)]);
  return value;
}

// The low groups come out first, so they are gathered and then written backwards: 200 gives 0x48
// and 1, written as 0x81 0x48. The loop runs at least once, so 0 still takes one byte.
void PutNumber(std::string& out, std::uint32_t value) {
  std::uint8_t groups[5];
  int count = 0;
  do {
    groups[count++] = std::uint8_t(value & 0x7F);
    value >>= 7;
  } while (value != 0);
  while (count > 1) out.push_back(char(groups[--count] | 0x80));
  out.push_back(char(groups[0]));
}

// Holds for channel messages only; ScaleTrack turns system messages away before it asks.
int DataBytes(std::uint8_t status) {
  const std::uint8_t kind = status & 0xF0;
  return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
}

// The track's events, written again with every status byte spelled out,
// the volume controllers scaled, and a scaled default volume at its start
// for every channel it uses. Nothing when the track cannot be read.
std::optional<std::string> ScaleTrack(const std::string& bytes, std::size_t from, std::size_t to, double factor) {
  std::set<int> channels;
  std::string events;
  TReader in(bytes, from, to);
  std::uint8_t running = 0;
  while (!in.AtEnd()) {
    auto delta = in.Number();
    auto first = in.Byte();
    if (!delta || !first) return std::nullopt;
    PutNumber(events, *delta);
    std::uint8_t status = *first;
    if (status == 0xFF || status == 0xF0 || status == 0xF7) {
      // Back to the status byte, so that the whole event, its length field included, is copied
      // unchanged.
      const std::size_t start = in.Position() - 1;
      if (status == 0xFF && !in.Byte()) return std::nullopt;
      auto length = in.Number();
      if (!length || !in.Skip(*length)) return std::nullopt;
      events.append(bytes, start, in.Position() - start);
      // These events end running status, so a data byte straight after one has no status to belong
      // to and fails the track.
      running = 0;
      continue;
    }
    std::uint8_t data[2] = {0, 0};
    int got = 0;
    if (status < 0x80) {
      if (!running) return std::nullopt;
      // Under running status the byte just read is already the first data byte; the status is the
      // one of the event before.
      data[got++] = status;
      status = running;
    }
    if (status >= 0xF0) return std::nullopt;
    running = status;
    while (got < DataBytes(status)) {
      auto b = in.Byte();
      if (!b || *b >= 0x80) return std::nullopt;
      data[got++] = *b;
    }
    channels.insert(status & 0x0F);
    if ((status & 0xF0) == 0xB0 && data[0] == VolumeController) data[1] = Scaled(data[1], factor);
    events.push_back(char(status));
    events.append(reinterpret_cast<const char*>(data), std::size_t(got));
  }
  // The added events have delta 0, so the track's own events keep their ticks. They stand first,
  // so a volume controller the track itself sets at tick 0 comes later and wins.
  std::string head;
  for (int channel : channels) {
    head.push_back(0);
    head.push_back(char(0xB0 | channel));
    head.push_back(char(VolumeController));
    head.push_back(char(Scaled(DefaultChannelVolume, factor)));
  }
  return head + events;
}

}  // namespace

double VolumeDb(int percent) {
  if (percent <= 0) return -200;
  if (percent >= FullVolume) return 0;
  return 10.0 * std::log2(percent / double(FullVolume));
}

std::string ScaleMidiVolume(const std::string& bytes, int percent) {
  if (percent >= FullVolume) return bytes;
  const double factor = ControllerFactor(percent);
  // 14 bytes are the 8 of a chunk's name and length and the 6 of the smallest header; the check
  // also keeps the subtraction of 8 below from wrapping.
  if (bytes.size() < 14 || bytes.compare(0, 4, "MThd") != 0) return bytes;
  const std::uint32_t headerSize = BigEndian(bytes, 4, 4);
  if (headerSize < 6 || headerSize > bytes.size() - 8) return bytes;
  std::size_t at = 8 + headerSize;
  std::string out = bytes.substr(0, at);
  while (at < bytes.size()) {
    if (bytes.size() - at < 8) return bytes;
    const std::uint32_t size = BigEndian(bytes, at + 4, 4);
    if (size > bytes.size() - at - 8) return bytes;
    const std::size_t from = at + 8, to = from + size;
    if (bytes.compare(at, 4, "MTrk") != 0) {
      out.append(bytes, at, 8 + size);
    } else {
      const std::optional<std::string> track = ScaleTrack(bytes, from, to, factor);
      if (!track) return bytes;
      out += "MTrk";
      // The length is written anew, high byte first, because the added events and spelled-out
      // status bytes change the track's size.
      for (int shift = 24; shift >= 0; shift -= 8) out.push_back(char((track->size() >> shift) & 0xFF));
      out += *track;
    }
    at = to;
  }
  return out;
}
