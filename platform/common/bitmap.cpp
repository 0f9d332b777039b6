#include "platform/bitmap.h"

#include <algorithm>
#include <cstring>

#include "platform/canvas.h"
#include "platform/streams.h"

namespace {

std::uint32_t Le32(const std::uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24); }
std::uint16_t Le16(const std::uint8_t* p) { return std::uint16_t(p[0] | (p[1] << 8)); }
void Put32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = std::uint8_t(v >> (8 * i));
}
void Put16(std::uint8_t* p, std::uint16_t v) {
  p[0] = std::uint8_t(v);
  p[1] = std::uint8_t(v >> 8);
}
int StrideFor(int width) { return ((width * 3) + 3) & ~3; }

// A few header bytes must not claim gigabytes: larger pixel arrays are
// refused like sides past 65536 pixels.
constexpr std::int64_t MaxPixelBytes = std::int64_t(1) << 28;
bool TooLarge(std::int64_t width, std::int64_t height) {
  return width > 65536 || height > 65536 || StrideFor(int(width)) * height > MaxPixelBytes;
}

}  // namespace

TBitmap::TBitmap() = default;

TBitmap::TBitmap(int width, int height) { SetSize(width, height); }

TBitmap::~TBitmap() = default;

void TBitmap::SetSize(int width, int height) {
  width = std::max(0, width);
  height = std::max(0, height);
  if (TooLarge(width, height)) throw EStreamError("Bitmap too large");
  int stride = StrideFor(width);
  if (width == width_ && height == height_ && stride == stride_) {
    // The same size keeps every pixel: only the padding is cleared, as a
    // new buffer would have it, without building one (Render does this
    // once a second).
    for (int y = 0; y < height; ++y) std::fill_n(pixels_.data() + std::size_t(y) * stride + width * 3, stride - width * 3, 0);
    sourceBits_ = 24;
    return;
  }
  std::vector<std::uint8_t> pixels(std::size_t(stride) * std::size_t(height), 0xFF);
  for (int y = 0; y < height; ++y) std::fill_n(pixels.data() + std::size_t(y) * stride + width * 3, stride - width * 3, 0);
  int keepRows = std::min(height, height_);
  int keepBytes = std::min(width, width_) * 3;
  for (int y = 0; y < keepRows; ++y)
    std::memcpy(pixels.data() + std::size_t(y) * stride, pixels_.data() + std::size_t(y) * stride_, std::size_t(keepBytes));
  pixels_ = std::move(pixels);
  width_ = width;
  height_ = height;
  stride_ = stride;
  sourceBits_ = 24;
}

std::uint8_t* TBitmap::ScanLine(int row) {
  if (row < 0 || row >= height_) return nullptr;
  return pixels_.data() + std::size_t(row) * stride_;
}

const std::uint8_t* TBitmap::ScanLine(int row) const {
  if (row < 0 || row >= height_) return nullptr;
  return pixels_.data() + std::size_t(row) * stride_;
}

TColor TBitmap::Pixel(int x, int y) const {
  if (x < 0 || x >= width_ || y < 0 || y >= height_) return clBlack;
  const std::uint8_t* p = ScanLine(y) + 3 * x;
  return RGB(p[2], p[1], p[0]);
}

void TBitmap::SetPixel(int x, int y, TColor colour) {
  if (x < 0 || x >= width_ || y < 0 || y >= height_) return;
  std::uint8_t* p = ScanLine(y) + 3 * x;
  p[0] = std::uint8_t(GetBValue(colour));
  p[1] = std::uint8_t(GetGValue(colour));
  p[2] = std::uint8_t(GetRValue(colour));
}

void TBitmap::LoadFromStream(TStream& stream) {
  std::int64_t start = stream.Position();
  std::uint8_t head[54];
  stream.ReadBuffer(head, 14 + 4);
  if (head[0] != 'B' || head[1] != 'M') throw EStreamError("Bitmap image is not valid");
  std::uint32_t infoSize = Le32(head + 14);
  if (infoSize < 40 || infoSize > 4096) throw EStreamError("Bitmap image is not valid");
  stream.ReadBuffer(head + 18, 36);
  stream.Seek(infoSize - 40, soCurrent);
  std::uint32_t dataOffset = Le32(head + 10);
  std::int32_t width = std::int32_t(Le32(head + 18));
  std::int32_t rawHeight = std::int32_t(Le32(head + 22));
  int bits = Le16(head + 28);
  std::uint32_t compression = Le32(head + 30);
  std::uint32_t used = Le32(head + 46);
  bool topDown = rawHeight < 0;
  std::int64_t height = topDown ? -std::int64_t(rawHeight) : rawHeight;
  if (width < 0 || TooLarge(width, height) || compression != 0 ||
      (bits != 1 && bits != 4 && bits != 8 && bits != 24))
    throw EStreamError("Bitmap image is not valid");
  std::vector<std::uint8_t> palette;
  if (bits <= 8) {
    std::uint32_t colours = used ? used : (1u << bits);
    if (colours > 256) throw EStreamError("Bitmap image is not valid");
    palette.resize(colours * 4);
    stream.ReadBuffer(palette.data(), std::int64_t(palette.size()));
  }
  std::int64_t fileStride = ((std::int64_t(width) * bits + 31) / 32) * 4;
  stream.SetPosition(start + dataOffset);
  if (fileStride * height > stream.Size() - stream.Position()) throw EStreamError("Bitmap image is not valid");
  // A memory stream's rows are read where they are.
  std::vector<std::uint8_t> raw;
  const std::uint8_t* rows = nullptr;
  if (auto* memory = dynamic_cast<TMemoryStream*>(&stream)) {
    rows = reinterpret_cast<const std::uint8_t*>(memory->Memory()) + memory->Position();
    stream.Seek(fileStride * height, soCurrent);
  } else {
    raw.resize(std::size_t(fileStride * height));
    stream.ReadBuffer(raw.data(), std::int64_t(raw.size()));
    rows = raw.data();
  }

  int stride = StrideFor(width);
  std::vector<std::uint8_t> pixels(std::size_t(stride) * std::size_t(height));
  for (std::int64_t fileRow = 0; fileRow < height; ++fileRow) {
    std::int64_t row = topDown ? fileRow : height - 1 - fileRow;
    const std::uint8_t* src = rows + fileRow * fileStride;
    std::uint8_t* dst = pixels.data() + row * stride;
    if (bits == 24) {
      if (stride > 0) std::memcpy(dst, src, std::size_t(stride));
      continue;
    }
    for (int x = 0; x < width; ++x) {
      unsigned index = bits == 8 ? src[x] : bits == 4 ? (src[x / 2] >> (x % 2 ? 0 : 4)) & 15 : (src[x / 8] >> (7 - x % 8)) & 1;
      if (index * 4 + 2 < palette.size()) std::memcpy(dst + 3 * x, palette.data() + index * 4, 3);
    }
  }
  pixels_ = std::move(pixels);
  width_ = width;
  height_ = int(height);
  stride_ = stride;
  sourceBits_ = bits;
}

void TBitmap::SaveToStream(TStream& stream) const {
  std::uint32_t imageSize = std::uint32_t(stride_) * std::uint32_t(height_);
  std::uint8_t head[54] = {};
  head[0] = 'B';
  head[1] = 'M';
  Put32(head + 2, 54 + imageSize);
  Put32(head + 10, 54);
  Put32(head + 14, 40);
  Put32(head + 18, std::uint32_t(width_));
  Put32(head + 22, std::uint32_t(height_));
  Put16(head + 26, 1);
  Put16(head + 28, 24);
  Put32(head + 34, imageSize);
  if (auto* memory = dynamic_cast<TMemoryStream*>(&stream))
    memory->Data().reserve(std::size_t(memory->Position()) + sizeof head + imageSize);
  stream.WriteBuffer(head, sizeof head);
  for (int row = height_ - 1; row >= 0; --row) stream.WriteBuffer(ScanLine(row), stride_);
}

bool TBitmap::LoadFromFile(const std::string& fileName) {
  try {
    TMemoryStream data;
    if (!data.LoadFromFile(fileName)) return false;
    LoadFromStream(data);
    return true;
  } catch (...) {
    return false;
  }
}

bool TBitmap::SaveToFile(const std::string& fileName) const {
  try {
    TMemoryStream data;
    SaveToStream(data);
    return data.SaveToFile(fileName);
  } catch (...) {
    return false;
  }
}

void TBitmap::Assign(const TBitmap& source) {
  if (&source == this) return;
  pixels_ = source.pixels_;
  width_ = source.width_;
  height_ = source.height_;
  stride_ = source.stride_;
  sourceBits_ = source.sourceBits_;
  Transparent = source.Transparent;
  TransparentColor = source.TransparentColor;
  PixelRatio = source.PixelRatio;
}

void TBitmap::TakeOver(TBitmap& source) {
  if (&source == this) return;
  std::vector<std::uint8_t> pixels;
  pixels.swap(source.pixels_);
  Assign(source);
  pixels_ = std::move(pixels);
  source.width_ = source.height_ = source.stride_ = 0;
}

TCanvas& TBitmap::Canvas() {
  if (!canvas_) canvas_ = std::make_unique<TCanvas>(this);
  return *canvas_;
}

void StretchPixels(TBitmap& target, const TRect& rect, const TBitmap& source) {
  if (source.Empty() || rect.Width() <= 0 || rect.Height() <= 0) return;
  // Rows and columns are dropped or repeated; no smoothing.
  const bool transparent = source.Transparent;
  const std::uint8_t key[3] = {std::uint8_t(GetBValue(source.TransparentColor)),
                               std::uint8_t(GetGValue(source.TransparentColor)),
                               std::uint8_t(GetRValue(source.TransparentColor))};
  const int x0 = std::max(0, rect.Left);
  const int x1 = std::min(target.Width(), rect.Right);
  if (x1 <= x0) return;
  // The source column of each target column, worked out once, not per pixel.
  std::vector<int> columns(std::size_t(x1 - x0));
  for (int x = x0; x < x1; ++x)
    columns[std::size_t(x - x0)] = 3 * int((long long)(x - rect.Left) * source.Width() / rect.Width());
  for (int y = std::max(0, rect.Top); y < std::min(target.Height(), rect.Bottom); ++y) {
    int sy = int((long long)(y - rect.Top) * source.Height() / rect.Height());
    const std::uint8_t* src = source.ScanLine(sy);
    std::uint8_t* d = target.ScanLine(y) + 3 * x0;
    for (int column : columns) {
      const std::uint8_t* s = src + column;
      if (!transparent || s[0] != key[0] || s[1] != key[1] || s[2] != key[2]) {
        d[0] = s[0];
        d[1] = s[1];
        d[2] = s[2];
      }
      d += 3;
    }
  }
}
