// Faults found in the BMP loader of our bitmap.
#include "platform/bitmap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/streams.h"

namespace {

void Put(std::string& bytes, std::size_t at, std::uint32_t value, int count) {
  for (int i = 0; i < count; ++i) bytes[at + i] = char(value >> (8 * i));
}

// A 54-byte header of an uncompressed BMP, then data bytes of pixel rows.
std::string BmpFile(std::int32_t width, std::int32_t height, int bits, std::size_t data) {
  std::string bytes(54 + data, '\0');
  bytes[0] = 'B';
  bytes[1] = 'M';
  Put(bytes, 2, std::uint32_t(bytes.size()), 4);
  Put(bytes, 10, 54, 4);
  Put(bytes, 14, 40, 4);
  Put(bytes, 18, std::uint32_t(width), 4);
  Put(bytes, 22, std::uint32_t(height), 4);
  Put(bytes, 26, 1, 2);
  Put(bytes, 28, std::uint32_t(bits), 2);
  return bytes;
}

// Side of a square picture whose rows pass 256 MiB by a little.
constexpr int HugeSide = 9500;

TEST(Bitmap, RegressionZeroWidthBmpLoads) {
  // Rows of no bytes used to be copied from and to null pointers.
  TMemoryStream stream(BmpFile(0, 9, 24, 0));
  TBitmap bitmap(2, 2);
  bitmap.LoadFromStream(stream);
  EXPECT_EQ(bitmap.Width(), 0);
  EXPECT_EQ(bitmap.Height(), 9);
  EXPECT_TRUE(bitmap.Empty());
}

TEST(Bitmap, RegressionHugeSizesAreRefused) {
  // A few bytes of a header or a text picture used to claim gigabytes.
  TBitmap bitmap(3, 2);
  EXPECT_THROW(bitmap.SetSize(HugeSide, HugeSide), EStreamError);
  EXPECT_EQ(bitmap.Width(), 3);
  EXPECT_EQ(bitmap.Height(), 2);
  EXPECT_NO_THROW(bitmap.SetSize(65536, 1));

  for (int bits : {1, 8, 24}) {
    TMemoryStream stream(BmpFile(HugeSide, -HugeSide, bits, 64));
    EXPECT_THROW(bitmap.LoadFromStream(stream), EStreamError) << bits;
    EXPECT_EQ(bitmap.Width(), 65536);
  }
}

TEST(Bitmap, RegressionAPictureOfTheSameSizeLoadsItsOwnPixels) {
  // Loading over a bitmap of the same size used to keep the old pixels.
  std::string file = BmpFile(1, 1, 24, 4);
  file[54] = char(0x30);  // blue, green, red
  file[55] = char(0x20);
  file[56] = char(0x10);
  TBitmap bitmap(1, 1);
  TMemoryStream stream(file);
  bitmap.LoadFromStream(stream);
  EXPECT_EQ(bitmap.Pixel(0, 0), RGB(0x10, 0x20, 0x30));
}

}  // namespace
