#include "tests/sound/soundtest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "platform/mididevice.h"
#include "platform/midisubstitutes.h"
#include "tests/common/testhome.h"

namespace fs = std::filesystem;

namespace {

std::string home;

// Every test process gets its own home before anything asks for a folder,
// and the device renders into memory with the fixed soundfont.
class SoundEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    home = StartWithTestHome("sound");
    MidiDeviceRenderToMemory(true);
    MidiDeviceSetSoundFontFile(kTestSoundFont);
    ASSERT_TRUE(fs::exists(kTestSoundFont)) << "the timgm6mb-soundfont package is needed";
  }
  void TearDown() override {
    MidiDeviceShutdown();
    RemoveTestHome(home);
  }
};

[[maybe_unused]] ::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new SoundEnvironment);

void PutVarLen(std::string& out, std::uint32_t value) {
  std::string bytes(1, char(value & 0x7F));
  while (value >>= 7) bytes.insert(bytes.begin(), char(0x80 | (value & 0x7F)));
  out += bytes;
}

void PutBigEndian(std::string& out, std::uint32_t value, int size) {
  for (int i = size - 1; i >= 0; --i) out += char((value >> (8 * i)) & 0xFF);
}

}  // namespace

const std::string& TestHome() { return home; }

std::string MakeTestFolder(const std::string& name) {
  std::string folder = home + "/" + name;
  fs::create_directories(folder);
  return folder;
}

std::string MidiFileBytes(int program, const std::vector<TNote>& notes, int endTick) {
  struct Event {
    int tick;
    std::string bytes;
  };
  std::vector<Event> events{{0, {char(0xC0), char(program)}}};
  for (const TNote& note : notes) {
    events.push_back({note.Tick, {char(0x90), char(note.Key), char(100)}});
    events.push_back({note.Tick + note.Length, {char(0x80), char(note.Key), char(0)}});
  }
  std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.tick < b.tick; });
  events.push_back({endTick, {char(0xFF), char(0x2F), char(0)}});
  std::string track;
  int last = 0;
  for (const Event& event : events) {
    PutVarLen(track, std::uint32_t(event.tick - last));
    track += event.bytes;
    last = event.tick;
  }
  std::string file = "MThd";
  PutBigEndian(file, 6, 4);
  PutBigEndian(file, 0, 2);
  PutBigEndian(file, 1, 2);
  PutBigEndian(file, 120, 2);
  file += "MTrk";
  PutBigEndian(file, std::uint32_t(track.size()), 4);
  return file + track;
}

void TRecording::Render(int ms, int stepMs) {
  for (int done = 0; done < ms; done += stepMs) {
    MidiDeviceRenderMs(std::min(stepMs, ms - done));
    std::vector<std::int16_t> audio = MidiDeviceTakeAudio();
    samples_.insert(samples_.end(), audio.begin(), audio.end());
  }
}

int TRecording::Ms() const { return int(samples_.size() / 2 * 1000 / std::size_t(MidiDeviceSampleRate())); }

std::vector<std::int16_t> TRecording::Slice(int fromMs, int toMs) const {
  std::size_t rate = std::size_t(MidiDeviceSampleRate());
  std::size_t from = std::min(samples_.size(), std::size_t(fromMs) * rate / 1000 * 2);
  std::size_t to = std::min(samples_.size(), std::size_t(toMs) * rate / 1000 * 2);
  return std::vector<std::int16_t>(samples_.begin() + std::ptrdiff_t(from), samples_.begin() + std::ptrdiff_t(std::max(from, to)));
}

double TRecording::Rms(int fromMs, int toMs) const {
  std::vector<std::int16_t> part = Slice(fromMs, toMs);
  if (part.empty()) return 0;
  double sum = 0;
  for (std::int16_t s : part) sum += double(s) * double(s);
  return std::sqrt(sum / double(part.size())) / 32768.0;
}
