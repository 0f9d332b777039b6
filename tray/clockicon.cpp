#include "tray/clockicon.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <optional>

#include "platform/bitmap.h"

namespace {

// Never part of the picture itself.
constexpr TColor Background = RGB(255, 0, 255);
constexpr TColor Rim = RGB(24, 48, 112);
constexpr TColor Face = RGB(250, 248, 240);
constexpr TColor Marks = RGB(24, 48, 112);
constexpr TColor Hands = RGB(20, 20, 20);
constexpr TColor Cap = RGB(200, 30, 30);

// The picture is laid out on a 32-unit square and drawn at any size.
constexpr double Units = 32;
constexpr double Centre = Units / 2.0;
constexpr double Radius = Units / 2.0;
constexpr double FaceRadius = Radius - 2.5;
constexpr int Samples = 4;  // per pixel and axis

struct Vec {
  double x, y;
};

// A disc (from == to) or a stroke with round ends, of half-width r.
struct Shape {
  Vec from, to;
  double r;
  TColor colour;
};

// The point at radius r from the centre, at a clockwise angle in hours from 12.
Vec At(double hours, double r) {
  double a = hours / 12.0 * 2 * std::numbers::pi;
  return {Centre + std::sin(a) * r, Centre - std::cos(a) * r};
}

// The point of the segment from a to b nearest to p.
Vec NearestOnSegment(Vec p, Vec a, Vec b) {
  double dx = b.x - a.x, dy = b.y - a.y;
  double length = dx * dx + dy * dy;
  if (length == 0) return a;
  double t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length, 0.0, 1.0);
  return {a.x + t * dx, a.y + t * dy};
}

// Bottom first: the rim, the face, the hour marks, the hour hand, the
// minute hand and the cap over them.
const std::vector<Shape>& Shapes() {
  static const std::vector<Shape> shapes = [] {
    const Vec centre{Centre, Centre};
    std::vector<Shape> list{{centre, centre, Radius, Rim}, {centre, centre, FaceRadius, Face}};
    for (int hour = 0; hour < 12; ++hour) {
      Vec mark = At(hour, FaceRadius - 2.2);
      list.push_back({mark, mark, hour % 3 == 0 ? 1.3 : 0.7, Marks});
    }
    list.push_back({centre, At(10 + 10 / 60.0, 7), 1.3, Hands});
    list.push_back({centre, At(2, 10.5), 0.9, Hands});
    list.push_back({centre, centre, 2.2, Cap});
    return list;
  }();
  return shapes;
}

// Whether p lies farther than margin outside the box around the segment.
bool OutsideBox(Vec p, const Shape& s, double margin) {
  return p.x < std::min(s.from.x, s.to.x) - margin || p.x > std::max(s.from.x, s.to.x) + margin ||
         p.y < std::min(s.from.y, s.to.y) - margin || p.y > std::max(s.from.y, s.to.y) + margin;
}

// Whether p lies on the shape: within its half-width of the segment. The
// icon is drawn at every start, so the cheap answers come first: a point
// beyond the box around the segment, or clearly inside or outside by the
// squared distance; only a point near the edge takes the exact distance,
// which decides as it always has.
bool OnShape(Vec p, const Shape& s) {
  if (OutsideBox(p, s, s.r + 1e-9)) return false;
  const Vec q = NearestOnSegment(p, s.from, s.to);
  const double dx = p.x - q.x, dy = p.y - q.y;
  const double squared = dx * dx + dy * dy, limit = s.r * s.r;
  if (squared < limit * (1 - 1e-9)) return true;
  if (squared > limit * (1 + 1e-9)) return false;
  return std::hypot(dx, dy) <= s.r;
}

// The colour of the picture at a point in units, or none outside the clock.
std::optional<TColor> ColourAt(Vec p) {
  const std::vector<Shape>& shapes = Shapes();
  for (auto shape = shapes.rbegin(); shape != shapes.rend(); ++shape)
    if (OnShape(p, *shape)) return shape->colour;
  return std::nullopt;
}

struct Sampled {
  int inside = 0;
  TColor colour = Background;  // the mean of the samples on the clock
};

// Whether every point within reach of p lies on one side of the shape's
// edge, with a margin far above rounding: then the shape answers alike for
// all the samples of a pixel. Sets on when that side is on the shape.
bool OneSide(Vec p, double reach, const Shape& s, bool& on) {
  if (OutsideBox(p, s, s.r + reach + 1e-6)) {
    on = false;
    return true;
  }
  const Vec q = NearestOnSegment(p, s.from, s.to);
  const double distance = std::hypot(p.x - q.x, p.y - q.y);
  if (distance + reach < s.r - 1e-6) {
    on = true;
    return true;
  }
  on = false;
  return distance - reach > s.r + 1e-6;
}

// Most pixels lie clear of every edge: all their samples fall on the same
// shapes, so one look at the centre stands for them all (the same sums as
// sampling each). Pixels near an edge take every sample.
bool UniformPixel(int x, int y, int size, Sampled& pixel) {
  const double scale = Units / size;
  const Vec centre{(x + 0.5) * scale, (y + 0.5) * scale};
  // The samples' farthest offset from the centre, (Samples - 1) / 2 of a
  // sample's width on each axis.
  const double reach = (Samples - 1) / (2.0 * Samples) * std::numbers::sqrt2 * scale;
  const std::vector<Shape>& shapes = Shapes();
  for (auto shape = shapes.rbegin(); shape != shapes.rend(); ++shape) {
    bool on = false;
    if (!OneSide(centre, reach, *shape, on)) return false;
    if (on) {
      pixel.inside = Samples * Samples;
      pixel.colour = shape->colour;
      return true;
    }
  }
  pixel.inside = 0;
  pixel.colour = Background;
  return true;
}

// Each pixel averages a grid of samples, so that the hands are smooth on
// the face at every size.
Sampled SamplePixel(int x, int y, int size) {
  Sampled pixel;
  if (UniformPixel(x, y, size, pixel)) return pixel;
  double scale = Units / size;
  int red = 0, green = 0, blue = 0;
  for (int sy = 0; sy < Samples; ++sy) {
    for (int sx = 0; sx < Samples; ++sx) {
      std::optional<TColor> c = ColourAt({(x + (sx + 0.5) / Samples) * scale, (y + (sy + 0.5) / Samples) * scale});
      if (!c) continue;
      ++pixel.inside;
      red += GetRValue(*c);
      green += GetGValue(*c);
      blue += GetBValue(*c);
    }
  }
  if (pixel.inside) pixel.colour = RGB(red / pixel.inside, green / pixel.inside, blue / pixel.inside);
  return pixel;
}

std::string Hex(TColor c) {
  std::array<char, 8> text{};
  std::snprintf(text.data(), text.size(), "#%02x%02x%02x", GetRValue(c), GetGValue(c), GetBValue(c));
  return text.data();
}

std::string Number(double value) {
  std::array<char, 32> text{};
  std::snprintf(text.data(), text.size(), "%.3f", value);
  std::string s = text.data();
  s.erase(s.find_last_not_of('0') + 1);
  if (s.back() == '.') s.pop_back();
  return s;
}

}  // namespace

// The outline stays hard, as a see-through colour allows no blending.
std::shared_ptr<TBitmap> MakeClockIcon(int size) {
  auto icon = std::make_shared<TBitmap>(size, size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      Sampled pixel = SamplePixel(x, y, size);
      icon->SetPixel(x, y, pixel.inside * 2 >= Samples * Samples ? pixel.colour : Background);
    }
  }
  icon->Transparent = true;
  icon->TransparentColor = Background;
  return icon;
}

std::vector<std::uint32_t> DrawClockIconArgb(int size) {
  std::vector<std::uint32_t> pixels(std::size_t(size) * std::size_t(size), 0);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      Sampled pixel = SamplePixel(x, y, size);
      if (!pixel.inside) continue;
      std::uint32_t alpha = std::uint32_t(pixel.inside * 255 / (Samples * Samples));
      pixels[std::size_t(y) * std::size_t(size) + std::size_t(x)] =
          alpha << 24 | std::uint32_t(GetRValue(pixel.colour)) << 16 | std::uint32_t(GetGValue(pixel.colour)) << 8 |
          GetBValue(pixel.colour);
    }
  }
  return pixels;
}

std::string ClockIconSvg() {
  std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Number(Units) + "\" height=\"" +
                    Number(Units) + "\" viewBox=\"0 0 " + Number(Units) + " " + Number(Units) + "\">\n";
  for (const Shape& s : Shapes()) {
    if (s.from.x == s.to.x && s.from.y == s.to.y)
      svg += "  <circle cx=\"" + Number(s.from.x) + "\" cy=\"" + Number(s.from.y) + "\" r=\"" + Number(s.r) +
             "\" fill=\"" + Hex(s.colour) + "\"/>\n";
    else
      svg += "  <line x1=\"" + Number(s.from.x) + "\" y1=\"" + Number(s.from.y) + "\" x2=\"" + Number(s.to.x) +
             "\" y2=\"" + Number(s.to.y) + "\" stroke=\"" + Hex(s.colour) + "\" stroke-width=\"" + Number(2 * s.r) +
             "\" stroke-linecap=\"round\"/>\n";
  }
  return svg + "</svg>\n";
}
