/*
 * Two ways of drawing with fractional cover are worked out here in doubles and rounded to bytes at
 * the end. A picture is rescaled in two passes, across and then down, with weight lists built once
 * per axis. A shape is reduced to horizontal spans: the polygon and ellipse routines work out
 * where a sub-row enters and leaves the shape, and a shared row loop gathers those spans into a
 * cover value per pixel and blends the colour in by it. Pixels are three bytes in the order blue,
 * green, red.
 */
#include "clock/smoothdraw.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/bitmap.h"

namespace {

// Rows are sampled at this many heights each; along a row the cover is
// exact.
constexpr int SubRows = 4;

// Parts[i] is the share of source cell From + i, so only the covered run of cells is stored.
struct TWeight {
  int From = 0;
  std::vector<double> Parts;
};

// For each of count target cells over span source cells, the source cells
// it covers and by how much, summing to one.
std::vector<TWeight> Weights(int count, int span) {
  std::vector<TWeight> weights(static_cast<std::size_t>(count));
  // With 5 source cells for 2 targets the step is 2.5: target 0 takes cells 0 to 2 with 0.4, 0.4
  // and 0.2, target 1 starts at cell 2 with 0.2, 0.4 and 0.4.
  const double step = double(span) / count;
  for (int i = 0; i < count; ++i) {
    const double from = i * step;
    const double to = (i + 1) * step;
    TWeight& w = weights[std::size_t(i)];
    // The limit keeps From a real cell should the product round up to span.
    w.From = std::min(int(from), span - 1);
    for (int s = w.From; s < span && s < to; ++s) w.Parts.push_back((std::min(to, s + 1.0) - std::max(from, double(s))) / step);
  }
  return weights;
}

// Adds to cover (one cell per pixel from left) the part of each pixel that
// the span from x0 to x1 covers in one sub-row.
void AddSpan(std::vector<double>& cover, int left, double x0, double x1) {
  const int count = int(cover.size());
  // Cutting the span to the row first keeps every index below inside cover.
  x0 = std::max(x0, double(left));
  x1 = std::min(x1, double(left + count));
  if (x1 <= x0) return;
  const int first = int(std::floor(x0));
  const int last = int(std::ceil(x1));
  for (int x = first; x < last; ++x) {
    const double part = std::min(x1, x + 1.0) - std::max(x0, double(x));
    // A sub-row gives at most a quarter. From 2.25 to 4.5, pixel 2 gains 0.1875, pixel 3 0.25 and
    // pixel 4 0.125.
    if (part > 0) cover[std::size_t(x - left)] += part / SubRows;
  }
}

void Blend(std::uint8_t* pixel, TColor colour, double part) {
  if (part <= 0) return;
  // Summed fractions may round to just above one, which would carry the byte past the colour.
  if (part > 1) part = 1;
  const int c[3] = {GetBValue(colour), GetGValue(colour), GetRValue(colour)};
  for (int i = 0; i < 3; ++i) pixel[i] = std::uint8_t(std::lround(pixel[i] + (c[i] - pixel[i]) * part));
}

// Rounds outwards so that partly covered edge pixels stay in. A shape wholly off the bitmap gives
// an empty or reversed box, which FillSpans turns away.
TRect Clipped(const TBitmap& target, double x0, double y0, double x1, double y1) {
  return TRect{std::max(0, int(std::floor(x0))), std::max(0, int(std::floor(y0))),
               std::min(target.Width(), int(std::ceil(x1))), std::min(target.Height(), int(std::ceil(y1)))};
}

// Fills box row by row; spans(y, add) calls add(x0, x1) for each span of
// the shape in the sub-row at height y.
template <typename Spans>
void FillSpans(TBitmap& target, const TRect& box, TColor colour, Spans spans) {
  if (box.Right <= box.Left || box.Bottom <= box.Top) return;
  std::vector<double> cover(static_cast<std::size_t>(box.Right - box.Left));
  for (int y = box.Top; y < box.Bottom; ++y) {
    std::fill(cover.begin(), cover.end(), 0.0);
    // The heights are the middles of the sub-rows: y + 0.125, 0.375, 0.625 and 0.875.
    for (int k = 0; k < SubRows; ++k)
      spans(y + (k + 0.5) / SubRows, [&](double x0, double x1) { AddSpan(cover, box.Left, x0, x1); });
    std::uint8_t* row = target.ScanLine(y) + 3 * box.Left;
    for (std::size_t i = 0; i < cover.size(); ++i) Blend(row + 3 * i, colour, cover[i]);
  }
}

}  // namespace

void AreaAverage(TBitmap& target, int width, int height, const TBitmap& source, TColor fill) {
  // The target is resized before source is read, so the two must be different bitmaps. An empty
  // source still leaves the target resized.
  target.SetSize(width, height);
  if (source.Empty() || width <= 0 || height <= 0) return;
  const std::uint8_t fillBytes[3] = {std::uint8_t(GetBValue(fill)), std::uint8_t(GetGValue(fill)),
                                     std::uint8_t(GetRValue(fill))};
  const std::uint8_t key[3] = {std::uint8_t(GetBValue(source.TransparentColor)),
                               std::uint8_t(GetGValue(source.TransparentColor)),
                               std::uint8_t(GetRValue(source.TransparentColor))};
  const std::vector<TWeight> columns = Weights(width, source.Width());
  const std::vector<TWeight> rows = Weights(height, source.Height());
  // Across first, into rows of the target's width, then down.
  std::vector<double> across(std::size_t(source.Height()) * std::size_t(width) * 3);
  for (int sy = 0; sy < source.Height(); ++sy) {
    const std::uint8_t* line = source.ScanLine(sy);
    double* out = across.data() + std::size_t(sy) * std::size_t(width) * 3;
    for (int x = 0; x < width; ++x) {
      const TWeight& w = columns[std::size_t(x)];
      double sum[3] = {0, 0, 0};
      for (std::size_t i = 0; i < w.Parts.size(); ++i) {
        const std::uint8_t* p = line + 3 * (w.From + int(i));
        // The swap comes before the averaging; afterwards the key colour would be mixed into the
        // edge pixels and could no longer be recognised.
        if (source.Transparent && p[0] == key[0] && p[1] == key[1] && p[2] == key[2]) p = fillBytes;
        for (int c = 0; c < 3; ++c) sum[c] += p[c] * w.Parts[i];
      }
      for (int c = 0; c < 3; ++c) out[3 * x + c] = sum[c];
    }
  }
  for (int y = 0; y < height; ++y) {
    const TWeight& w = rows[std::size_t(y)];
    std::uint8_t* line = target.ScanLine(y);
    for (int x = 0; x < width; ++x) {
      double sum[3] = {0, 0, 0};
      for (std::size_t i = 0; i < w.Parts.size(); ++i) {
        // The same column x, taken from intermediate row From + i.
        const double* p = across.data() + (std::size_t(w.From) + i) * std::size_t(width) * 3 + 3 * std::size_t(x);
        for (int c = 0; c < 3; ++c) sum[c] += p[c] * w.Parts[i];
      }
      for (int c = 0; c < 3; ++c) line[3 * x + c] = std::uint8_t(std::clamp(std::lround(sum[c]), 0L, 255L));
    }
  }
}

// Taking only the outermost crossings relies on the shape being convex; a notch would be filled
// in. The corners may run in either direction.
TRect FillConvex(TBitmap& target, const std::vector<TSpot>& corners, TColor colour) {
  if (corners.size() < 3 || target.Empty()) return TRect{};
  double x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
  for (const TSpot& c : corners) {
    x0 = std::min(x0, c.x);
    x1 = std::max(x1, c.x);
    y0 = std::min(y0, c.y);
    y1 = std::max(y1, c.y);
  }
  const TRect box = Clipped(target, x0, y0, x1, y1);
  FillSpans(target, box, colour, [&](double y, auto add) {
    double from = 0, to = 0;
    bool any = false;
    for (std::size_t i = 0; i < corners.size(); ++i) {
      const TSpot& p = corners[i];
      const TSpot& q = corners[(i + 1) % corners.size()];
      // Only an edge with its ends on different sides of y counts, so level edges drop out and the
      // division below never meets zero. A corner exactly at y belongs to one side, by the strict
      // comparison.
      if ((y < p.y) == (y < q.y)) continue;
      // An edge from (0, 0) to (4, 8) is crossed at x = 1 when y is 2.
      const double x = p.x + (y - p.y) * (q.x - p.x) / (q.y - p.y);
      from = any ? std::min(from, x) : x;
      to = any ? std::max(to, x) : x;
      any = true;
    }
    if (any) add(from, to);
  });
  return box;
}

TRect FillEllipse(TBitmap& target, TSpot centre, double rx, double ry, double ring, TColor colour) {
  if (rx <= 0 || ry <= 0 || target.Empty()) return TRect{};
  const TRect box = Clipped(target, centre.x - rx, centre.y - ry, centre.x + rx, centre.y + ry);
  const double irx = rx - ring, iry = ry - ring;
  // A ring as wide as either half-axis leaves no hole, and the ellipse is filled whole.
  const bool hollow = ring > 0 && irx > 0 && iry > 0;
  FillSpans(target, box, colour, [&](double y, auto add) {
    const double dy = (y - centre.y) / ry;
    if (dy * dy >= 1) return;
    const double half = rx * std::sqrt(1 - dy * dy);
    const double idy = hollow ? (y - centre.y) / iry : 1;
    // Above and below the hole the band is one unbroken span. With rx 10, ry 5 and ring 2, at 3
    // from the centre half is 8 and idy is 1, so the row is solid.
    if (!hollow || idy * idy >= 1) {
      add(centre.x - half, centre.x + half);
      return;
    }
    const double inner = irx * std::sqrt(1 - idy * idy);
    add(centre.x - half, centre.x - inner);
    add(centre.x + inner, centre.x + half);
  });
  return box;
}
