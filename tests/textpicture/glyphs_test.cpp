// The settings dialog's glyphs, as the build made them from their pixel maps.
#include "resources/glyphs/glyphs.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "fixtures.h"
#include "platform/bitmap.h"
#include "platform/streams.h"
#include "textpicture/textcodec.h"
#include "textpicture/textpicture.h"

namespace {

TEST(Glyphs, EachTextLoadsInItsSizeWithFourColours) {
  struct Case {
    const char* name;
    const char* text;
    int width;
    int height;
  } cases[] = {
      {"chime", ChimeGlyphText(), 16, 16},
      {"bell", BellGlyphText(), 13, 16},
      {"dial", DialGlyphText(), 14, 14},
      {"chime@2x", ChimeGlyphText2x(), 32, 32},
      {"bell@2x", BellGlyphText2x(), 26, 32},
      {"dial@2x", DialGlyphText2x(), 28, 28},
  };
  for (const Case& c : cases) {
    TMemoryStream stream(c.text);
    TTextPalette palette{};
    int colorBits = 0, width = 0, height = 0;
    ASSERT_TRUE(TextCodec::ReadHeader(&stream, colorBits, width, height, palette)) << c.name;
    EXPECT_EQ(colorBits, 2) << c.name;

    std::unique_ptr<TBitmap> glyph = TextToGlyph(c.text);
    ASSERT_TRUE(glyph) << c.name;
    EXPECT_EQ(glyph->Width(), c.width) << c.name;
    EXPECT_EQ(glyph->Height(), c.height) << c.name;
    std::vector<std::uint32_t> pixels = Pixels(*glyph);
    EXPECT_EQ(std::set<std::uint32_t>(pixels.begin(), pixels.end()).size(), 4u) << c.name;
    // The top-left pixel is the background that drawing leaves out; it must
    // frame the picture, not be part of it.
    const std::uint32_t background = glyph->Pixel(0, 0);
    EXPECT_EQ(background, 0xFF00FFu) << c.name;
    EXPECT_EQ(glyph->Pixel(c.width - 1, c.height - 1), background) << c.name;
  }
}

}  // namespace
