/*
 * Works out how long a MIDI file plays without playing it. MidiPlayLengthMs checks the header and
 * walks the chunks until the declared number of tracks is read; ReadTrack adds each track's
 * findings to one shared last tick and one shared tempo map. Ticks become time only after the last
 * track, since a tempo event in a later track also changes the time of earlier ones.
 */
#include "sound/midilength.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>

#include "platform/guard.h"

namespace {

// A read position that never passes end. A failed read may already have moved it and left a
// partial value, so callers give up at the first false.
struct TCursor {
  const std::string& bytes;
  std::size_t at;
  std::size_t end;

  bool Byte(std::uint8_t& value) {
    if (at >= end) return false;
    value = std::uint8_t(bytes[at++]);
    return true;
  }
  bool Big(int size, std::uint32_t& value) {
    value = 0;
    for (int i = 0; i < size; ++i) {
      std::uint8_t b = 0;
      if (!Byte(b)) return false;
      value = (value << 8) | b;
    }
    return true;
  }
  // A variable-length quantity: at most four bytes.
  bool VarLen(std::uint32_t& value) {
    value = 0;
    for (int i = 0; i < 4; ++i) {
      std::uint8_t b = 0;
      if (!Byte(b)) return false;
      value = (value << 7) | (b & 0x7F);
      if (b < 0x80) return true;
    }
    return false;
  }
  bool Skip(std::uint32_t count) {
    if (count > end - at) return false;
    at += count;
    return true;
  }
};

// The track's last tick; its tempo events go into tempos (tick ->
// microseconds per quarter note, a later event at the same tick winning).
bool ReadTrack(TCursor& c, std::uint64_t& lastTick, std::map<std::uint64_t, std::uint32_t>& tempos) {
  std::uint64_t tick = 0;
  std::uint8_t running = 0;
  while (c.at < c.end) {
    std::uint32_t delta = 0;
    if (!c.VarLen(delta)) return false;
    tick += delta;
    std::uint8_t status = 0;
    if (!c.Byte(status)) return false;
    if (status < 0x80) {
      // Running status: this byte is the first data byte.
      if (running == 0) return false;
      // Steps back so that the Skip below counts this byte as data, just as after a written-out
      // status.
      --c.at;
      status = running;
    }
    if (status == 0xFF) {
      std::uint8_t type = 0;
      std::uint32_t length = 0;
      if (!c.Byte(type) || !c.VarLen(length)) return false;
      if (type == 0x51 && length == 3) {
        std::uint32_t tempo = 0;
        if (!c.Big(3, tempo)) return false;
        // A tempo of 0 is passed over, and the tempo before it stays in force.
        if (tempo > 0) tempos[tick] = tempo;
      } else if (!c.Skip(length)) {
        return false;
      }
      lastTick = std::max(lastTick, tick);
      running = 0;
      // The end-of-track event stops the reading even when bytes follow; the caller moves on by
      // the chunk's length. A track that simply runs out after a whole event is accepted too.
      if (type == 0x2F) return true;
      continue;
    }
    if (status == 0xF0 || status == 0xF7) {
      std::uint32_t length = 0;
      if (!c.VarLen(length) || !c.Skip(length)) return false;
      running = 0;
    } else if (status >= 0xF0) {
      return false;
    } else {
      running = status;
      const std::uint8_t kind = status & 0xF0;
      if (!c.Skip(kind == 0xC0 || kind == 0xD0 ? 1 : 2)) return false;
    }
    lastTick = std::max(lastTick, tick);
  }
  return true;
}

}  // namespace

int MidiPlayLengthMs(const std::string& bytes) {
  return GuardValue(-1, [&] {
    TCursor c{bytes, 0, bytes.size()};
    std::uint32_t headerLength = 0, format = 0, tracks = 0, division = 0;
    if (bytes.compare(0, 4, "MThd") != 0 || !c.Skip(4) || !c.Big(4, headerLength) || headerLength < 6) return -1;
    const std::size_t body = c.at;
    if (!c.Big(2, format) || !c.Big(2, tracks) || !c.Big(2, division) || format > 2 || tracks == 0 || division == 0)
      return -1;
    // The header may be longer than the six bytes read here, so the cursor goes back and skips the
    // declared length.
    c.at = body;
    if (!c.Skip(headerLength)) return -1;
    std::uint64_t lastTick = 0;
    std::map<std::uint64_t, std::uint32_t> tempos;
    while (tracks > 0) {
      std::uint32_t length = 0;
      // Chunks of another kind are stepped over without counting as tracks. If the file ends
      // before all declared tracks are found, the Skip below fails and the result is -1.
      const bool track = bytes.compare(c.at, 4, "MTrk") == 0;
      if (!c.Skip(4) || !c.Big(4, length) || length > c.end - c.at) return -1;
      if (track) {
        TCursor inner{bytes, c.at, c.at + length};
        if (!ReadTrack(inner, lastTick, tempos)) return -1;
        --tracks;
      }
      c.at += length;
    }
    double micros = 0;
    if (division & 0x8000) {
      // SMPTE time: frames a second and ticks a frame; no tempo applies.
      const int frames = -int(std::int8_t(division >> 8));
      const int ticksPerFrame = int(division & 0xFF);
      if (frames <= 0 || ticksPerFrame == 0) return -1;
      micros = double(lastTick) * 1e6 / (double(frames) * ticksPerFrame);
    } else {
      // Adds up the stretches between tempo changes. With 480 ticks a quarter, a change to 1000000
      // at tick 960 and the end at 1920, that is 1 second plus 2 seconds, so 3000 ms.
      std::uint64_t tick = 0;
      double tempo = 500000;  // the standard's default: 120 quarter notes a minute
      for (const auto& [at, value] : tempos) {
        // The map is in tick order, so from here on no tempo change can affect the length.
        if (at >= lastTick) break;
        micros += double(at - tick) * tempo / division;
        tick = at;
        tempo = value;
      }
      micros += double(lastTick - tick) * tempo / division;
    }
    // More than an hour counts as unreadable, which also keeps the milliseconds well within an
    // int.
    if (micros > 3600e6) return -1;
    return int(std::lround(micros / 1000));
  });
}
