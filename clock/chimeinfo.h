#pragma once
// The record of the chime being sounded.
#include <cstdint>
#include <string>

struct TPlayChimeInfo {
  bool Running = false;
  std::string ChimeName;
  std::string StyleName;
  std::int32_t Remaining = 0;  // negative while the intro is still to come
  std::int32_t PairCount = 0;
  std::uint32_t LastStart = 0;
  std::int32_t PairGap = 0;
  std::uint32_t PlayStart = 0;
  std::int32_t Played = 0;
  std::int32_t Request = 0;
  std::int32_t IntroPart = -1;
  std::int32_t ChimesPart = -1;
  std::int32_t DongPart = -1;
  bool UseDong = false;
  // A scheduled chime of the quiet hours: it sounds at the night volume.
  bool Quiet = false;
};
