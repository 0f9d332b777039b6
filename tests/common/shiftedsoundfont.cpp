#include "tests/common/shiftedsoundfont.h"

#include <cstdint>

namespace {

std::uint32_t Little32(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | std::uint8_t(bytes[at + std::size_t(i)]);
  return value;
}

void PutLittle32(std::string& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + std::size_t(i)] = char((value >> (8 * i)) & 0xFF);
}

// The offset of the chunk with the given id among the chunks in [from, to),
// or npos.
std::size_t FindChunk(const std::string& bytes, std::size_t from, std::size_t to, const char* id, const char* list = nullptr) {
  for (std::size_t at = from; at + 8 <= to;) {
    if (bytes.compare(at, 4, id) == 0 && (!list || (at + 12 <= to && bytes.compare(at + 8, 4, list) == 0))) return at;
    at += 8 + ((std::size_t(Little32(bytes, at + 4)) + 1) & ~std::size_t(1));
  }
  return std::string::npos;
}

}  // namespace

std::string ShiftedSoundFont(std::string bytes, std::size_t by) {
  constexpr std::size_t npos = std::string::npos;
  by &= ~std::size_t(1);
  if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "sfbk") != 0) return std::string();
  const std::size_t sdta = FindChunk(bytes, 12, bytes.size(), "LIST", "sdta");
  if (sdta == npos) return std::string();
  const std::size_t smpl = FindChunk(bytes, sdta + 12, sdta + 8 + Little32(bytes, sdta + 4), "smpl");
  if (smpl == npos || FindChunk(bytes, sdta + 12, sdta + 8 + Little32(bytes, sdta + 4), "sm24") != npos)
    return std::string();
  bytes.insert(smpl + 8, std::string(by, '\0'));
  PutLittle32(bytes, smpl + 4, Little32(bytes, smpl + 4) + std::uint32_t(by));
  PutLittle32(bytes, sdta + 4, Little32(bytes, sdta + 4) + std::uint32_t(by));
  PutLittle32(bytes, 4, Little32(bytes, 4) + std::uint32_t(by));
  const std::size_t pdta = FindChunk(bytes, 12, bytes.size(), "LIST", "pdta");
  if (pdta == npos) return std::string();
  const std::size_t shdr = FindChunk(bytes, pdta + 12, pdta + 8 + Little32(bytes, pdta + 4), "shdr");
  if (shdr == npos) return std::string();
  // Start, end, loop start and loop end of every sample, in sample frames.
  constexpr std::size_t kHeader = 46;
  const std::size_t count = Little32(bytes, shdr + 4) / kHeader;
  for (std::size_t i = 0; i + 1 < count; ++i)
    for (std::size_t field = 0; field < 4; ++field) {
      const std::size_t at = shdr + 8 + i * kHeader + 20 + field * 4;
      PutLittle32(bytes, at, Little32(bytes, at) + std::uint32_t(by / 2));
    }
  return bytes;
}
