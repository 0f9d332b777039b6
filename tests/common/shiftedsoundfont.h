#pragma once
// A soundfont with the same instruments as the one given, its sample data
// led by `by` bytes of silence and its sample headers moved to match. Read
// afresh it sounds as the original; samples read at the original's places
// (with the original's sample headers) are silence. Empty when the bytes
// are no soundfont of the usual chunk layout.
#include <cstddef>
#include <string>

std::string ShiftedSoundFont(std::string bytes, std::size_t by);
