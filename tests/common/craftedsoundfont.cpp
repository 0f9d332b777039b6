#include "tests/common/craftedsoundfont.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

void Put16(std::string& out, unsigned value) {
  out += char(value & 0xFF);
  out += char((value >> 8) & 0xFF);
}
void Put32(std::string& out, std::uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}
void PutName(std::string& out, const std::string& name) {
  std::string field = name.substr(0, 19);
  field.resize(20, '\0');
  out += field;
}
std::string Chunk(const char* id, const std::string& body) {
  std::string out(id, 4);
  Put32(out, std::uint32_t(body.size()));
  out += body;
  if (body.size() % 2) out += '\0';
  return out;
}
std::string List(const char* type, const std::string& chunks) { return Chunk("LIST", std::string(type, 4) + chunks); }

constexpr double kPi = 3.14159265358979323846;

// Generator operators of the format.
constexpr unsigned kInstrument = 41;
constexpr unsigned kSampleModes = 54;
constexpr unsigned kSampleId = 53;

}  // namespace

std::string CraftedSoundFont(const TCraftedSoundFont& how) {
  constexpr std::uint32_t kFrames = 4410, kLoopStart = 441, kLoopEnd = 4410 - 441;
  std::string samples;
  for (std::uint32_t i = 0; i < kFrames + 46; ++i) {
    // Middle C's pitch, so that the note played at its own pitch is heard.
    const double value = i < kFrames ? std::sin(2 * kPi * 261.63 * i / 44100.0) * 16000 : 0;
    Put16(samples, unsigned(std::int16_t(std::lround(value))) & 0xFFFF);
  }
  std::string info = Chunk("ifil", std::string("\x02\x00\x01\x00", 4)) + Chunk("isng", std::string("EMU8000", 8)) +
                     Chunk("INAM", std::string("Crafted", 8));
  std::string phdr, pbag, pgen, pmod, inst, ibag, igen, imod, shdr;
  // Every preset has the one zone; the terminal record closes the list.
  for (int p = 0; p < how.presets; ++p) {
    PutName(phdr, "Preset " + std::to_string(p));
    Put16(phdr, unsigned(p % 128));
    Put16(phdr, unsigned(p / 128));
    Put16(phdr, unsigned(p));
    Put32(phdr, 0);
    Put32(phdr, 0);
    Put32(phdr, 0);
    Put16(pbag, unsigned(p));
    Put16(pbag, 0);
    Put16(pgen, kInstrument);
    Put16(pgen, 0);
  }
  PutName(phdr, "EOP");
  phdr += std::string(38 - 20, '\0');
  phdr[phdr.size() - 18 + 4] = char(how.presets & 0xFF);
  phdr[phdr.size() - 18 + 5] = char((how.presets >> 8) & 0xFF);
  Put16(pbag, unsigned(how.presets));
  Put16(pbag, 0);
  Put32(pgen, 0);
  pmod = std::string(10, '\0');
  PutName(inst, "Sine");
  Put16(inst, 0);
  PutName(inst, "EOI");
  Put16(inst, 1);
  Put16(ibag, 0);
  Put16(ibag, 0);
  Put16(ibag, 2);
  Put16(ibag, 0);
  Put16(igen, kSampleModes);
  Put16(igen, 1);
  Put16(igen, kSampleId);
  Put16(igen, 0);
  Put32(igen, 0);
  imod = std::string(10, '\0');
  const std::uint32_t shift = how.samplesPastEnd ? 50000000u : 0u;
  for (int i = 0; i < how.samples; ++i) {
    PutName(shdr, "Sine " + std::to_string(i));
    Put32(shdr, shift);
    Put32(shdr, shift + kFrames);
    Put32(shdr, shift + kLoopStart);
    Put32(shdr, shift + kLoopEnd);
    Put32(shdr, 44100);
    shdr += char(60);
    shdr += char(0);
    Put16(shdr, 0);
    Put16(shdr, 1);  // mono
  }
  PutName(shdr, "EOS");
  shdr += std::string(46 - 20, '\0');
  std::string pdta = Chunk("phdr", phdr) + Chunk("pbag", pbag) + Chunk("pmod", pmod) + Chunk("pgen", pgen) +
                     Chunk("inst", inst) + Chunk("ibag", ibag) + Chunk("imod", imod) + Chunk("igen", igen) +
                     Chunk("shdr", shdr);
  std::string body = "sfbk" + List("INFO", info) + List("sdta", Chunk("smpl", samples)) + List("pdta", pdta);
  return Chunk("RIFF", body);
}
