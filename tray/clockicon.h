#pragma once
// The program's icon: a small clock face showing ten past ten, on a
// see-through background. The tray draws it at 32 pixels; the icon theme
// gets it drawn at each of its sizes and as a scalable picture.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TBitmap;

constexpr int ClockIconSize = 32;

// Hard-edged, for a transparent colour: a pixel is shown when at least half
// of it lies on the clock.
std::shared_ptr<TBitmap> MakeClockIcon(int size = ClockIconSize);

// Rows top first, each pixel 0xAARRGGBB (not premultiplied) with the part of
// the pixel that lies on the clock as its alpha, so the edge blends into any
// background.
std::vector<std::uint32_t> DrawClockIconArgb(int size);

// The same picture as SVG, from the same shapes.
std::string ClockIconSvg();
