// onsets: the note onsets of a 16-bit PCM WAV file, in milliseconds from its
// first sample, on one line:
//   data <byte offset of the samples> rate <Hz> channels <n> length <ms> onsets <ms> ...
// Usage: onsets file.wav
//        onsets --dropouts FROM TO file.wav
// The second form prints "dropouts <n> <ms>": the runs of at least 2 ms of
// digital silence (every channel 0) between FROM and TO ms, after the first
// sound there, where the sound stream ran dry; ringing bells never fall to
// exact zero.
// 10 ms windows of power (mean square over every channel); an onset is a
// window whose power exceeds three times the mean power of the five before
// it and whose RMS exceeds 5 % of the loudest window's, at least 100 ms
// after the previous onset. Power rather than RMS: a bell struck while the
// one before still rings adds only two to three times the RMS within 50 ms,
// which an RMS threshold of three misses; in power the same rise is four to
// nine times.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::uint32_t Little(const std::string& data, std::size_t at, int size) {
  std::uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = (value << 8) | std::uint8_t(data[at + std::size_t(i)]);
  return value;
}

// The samples of the file's data chunk; false when it is no 16-bit PCM WAV.
// A recorder stopped by a signal may leave the chunk sizes unset, so the
// data chunk runs to the end of the file.
bool ReadWav(const std::string& name, std::vector<std::int16_t>& samples, int& rate, int& channels,
             std::size_t& offset) {
  std::ifstream in(name, std::ios::binary);
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (data.size() < 12 || data.compare(0, 4, "RIFF") != 0 || data.compare(8, 4, "WAVE") != 0) return false;
  std::size_t at = 12;
  bool format = false;
  while (at + 8 <= data.size()) {
    std::string id = data.substr(at, 4);
    std::size_t size = Little(data, at + 4, 4);
    std::size_t body = at + 8;
    if (id == "fmt ") {
      if (body + 16 > data.size() || Little(data, body, 2) != 1 || Little(data, body + 14, 2) != 16) return false;
      channels = int(Little(data, body + 2, 2));
      rate = int(Little(data, body + 4, 4));
      format = channels > 0 && rate > 0;
    } else if (id == "data") {
      if (!format) return false;
      offset = body;
      std::size_t end = size == 0 || size > data.size() - body ? data.size() : body + size;
      for (std::size_t i = body; i + 1 < end; i += 2) samples.push_back(std::int16_t(Little(data, i, 2)));
      return true;
    }
    at = body + size + (size & 1);
  }
  return false;
}

}  // namespace

int Dropouts(const std::vector<std::int16_t>& samples, int rate, int channels, long from, long to) {
  const std::size_t frames = samples.size() / std::size_t(channels);
  const std::size_t first = std::size_t(std::max(from, 0L)) * std::size_t(rate) / 1000;
  const std::size_t last = std::min(frames, std::size_t(std::max(to, 0L)) * std::size_t(rate) / 1000);
  const std::size_t shortest = std::size_t(rate) / 500;
  std::size_t run = 0, count = 0, silent = 0;
  // Onsets fall on 10 ms windows, so FROM may lie in the silence before
  // the first sound: a run under way there is no stream running dry.
  bool sounded = false;
  for (std::size_t frame = first; frame <= last; ++frame) {
    bool zero = frame < last;
    for (int c = 0; zero && c < channels; ++c) zero = samples[frame * std::size_t(channels) + std::size_t(c)] == 0;
    if (zero) {
      ++run;
      continue;
    }
    if (sounded && run >= shortest) {
      ++count;
      silent += run;
    }
    sounded = sounded || frame < last;
    run = 0;
  }
  std::printf("dropouts %zu %zu\n", count, silent * 1000 / std::size_t(rate));
  return 0;
}

int main(int argc, char** argv) {
  const bool dropouts = argc == 5 && std::string(argv[1]) == "--dropouts";
  if (argc != 2 && !dropouts) {
    std::fprintf(stderr, "usage: onsets file.wav | onsets --dropouts FROM TO file.wav\n");
    return 2;
  }
  const char* name = argv[argc - 1];
  std::vector<std::int16_t> samples;
  int rate = 0, channels = 0;
  std::size_t offset = 0;
  if (!ReadWav(name, samples, rate, channels, offset)) {
    std::fprintf(stderr, "onsets: %s is no 16-bit PCM WAV file\n", name);
    return 1;
  }
  if (dropouts) return Dropouts(samples, rate, channels, std::atol(argv[2]), std::atol(argv[3]));
  const std::size_t window = std::size_t(rate / 100) * std::size_t(channels);
  std::vector<double> power;
  for (std::size_t at = 0; at + window <= samples.size(); at += window) {
    double sum = 0;
    for (std::size_t i = at; i < at + window; ++i) sum += double(samples[i]) * samples[i];
    power.push_back(sum / double(window));
  }
  double loudest = 0;
  for (double p : power) loudest = std::max(loudest, p);
  std::printf("data %zu rate %d channels %d length %zu onsets", offset, rate, channels, power.size() * 10);
  long last = -100000;
  for (std::size_t i = 5; i < power.size(); ++i) {
    double mean = (power[i - 1] + power[i - 2] + power[i - 3] + power[i - 4] + power[i - 5]) / 5;
    long ms = long(i) * 10;
    if (power[i] > 3 * mean && power[i] > 0.05 * 0.05 * loudest && ms - last >= 100) {
      std::printf(" %ld", ms);
      last = ms;
    }
  }
  std::printf("\n");
  return 0;
}
