// The clock on a screen of any scale: these run in the plain pass at one
// pixel per unit and again with the toolkit scaling by 1.5 and 2
// (tests/clock/CMakeLists.txt), and hold at each.
#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "clockfixture.h"
#include "clock/fasttimer.h"
#include "itembox/zipbox.h"
#include "platform/linux/native.h"
#include "platform/streams.h"
#include "resources/carrier.h"

namespace {

class DevicePixels : public ::testing::Test {
 protected:
  void SetUp() override {
    UsePrivateHome();
    ASSERT_TRUE(LoadCarrierBitmap(carrier_));
    SetLocalTimeSource([this] { return TLocalTime{2026, 12, 18, hour_, minute_, second_, 2}; });
    clock = new TTocsal(nullptr, &carrier_);
    Probe(clock).FTimer->SetEnabled(false);
    clock->FMute = true;
    clock->FStarting = false;
    ratio = clock->FWindow->PixelRatio();
  }
  void TearDown() override {
    clock->Release();
    SetLocalTimeSource({});
  }
  void Step(int seconds) {
    const int total = (hour_ * 60 + minute_) * 60 + second_ + seconds;
    hour_ = total / 3600 % 24, minute_ = total / 60 % 60, second_ = total % 60;
  }
  // The dial's own picture from the box.
  void LoadItem(const std::string& name, TBitmap& into) {
    TMemoryStream stream;
    TZipBox& box = *Probe(clock).FBox;
    ASSERT_TRUE(box.ExtractToStream(box.Items(box.Find(name, "*")), stream)) << name;
    stream.SetPosition(0);
    into.LoadFromStream(stream);
  }
  int Device(int units) const { return ratio == 1.0 ? units : int(std::lround(units * ratio)); }

  TBitmap carrier_;
  TTocsal* clock = nullptr;
  double ratio = 1;
  int hour_ = 10, minute_ = 58, second_ = 50;
};

int RowsDiffering(const TBitmap& a, const TBitmap& b) {
  int differing = 0;
  for (int y = 0; y < a.Height(); ++y)
    differing += std::memcmp(a.ScanLine(y), b.ScanLine(y), std::size_t(a.Width() * 3)) != 0;
  return differing;
}

}  // namespace

TEST_F(DevicePixels, TheWindowKeepsItsSizeAndThePictureHasRatioTimesThePixels) {
  clock->SetDial("Roman");
  for (int size : {100, 61, 20}) {
    SCOPED_TRACE(size);
    clock->SetSize(size);
    clock->Redraw();
    const TBitmap& buffer = *Probe(clock).FBuffer;
    EXPECT_EQ(clock->FWindow->Width(), 235 * size / 100);
    EXPECT_EQ(clock->FWindow->Height(), 231 * size / 100);
    EXPECT_EQ(buffer.Width(), Device(clock->FWindow->Width()));
    EXPECT_EQ(buffer.Height(), Device(clock->FWindow->Height()));
    EXPECT_EQ(buffer.PixelRatio, ratio);
  }
}

// At one pixel per unit the face is the dial as it always was; at two it
// is the large dial pixel for pixel; between, the large one averaged.
TEST_F(DevicePixels, TheFaceIsTheDialDrawnForTheScreen) {
  for (const char* dial : {"Gem", "Roman"}) {
    SCOPED_TRACE(dial);
    clock->SetDial(dial);
    clock->SetSize(100);
    Probe(clock).FHands.Defined = false;
    clock->Redraw();
    TBitmap small, large;
    LoadItem(std::string(dial) + ".bmp", small);
    LoadItem(std::string(dial) + LargeDialSuffix, large);
    ASSERT_EQ(large.Width(), 2 * small.Width());
    const TBitmap& buffer = *Probe(clock).FBuffer;
    const TBitmap& expected = ratio == 2.0 ? large : small;
    const TColor largeCorner = large.Pixel(0, 0);
    auto green = [&](int x, int y) { return large.Pixel(x, y) == largeCorner ? 255 : GetGValue(large.Pixel(x, y)); };
    if (ratio != 1.0 && ratio != 2.0) {
      // Averaged: the whole keeps the large picture's mean, and each pixel
      // lies within the pixels of the large one it covers.
      const double step = double(large.Width()) / buffer.Width();
      double got = 0, want = 0;
      int outside = 0;
      for (int y = 0; y < buffer.Height(); ++y)
        for (int x = 0; x < buffer.Width(); ++x) {
          const int g = GetGValue(buffer.Pixel(x, y));
          got += g;
          int low = 255, high = 0;
          for (int ly = int(y * step); ly < std::min(large.Height(), int(std::ceil((y + 1) * step))); ++ly)
            for (int lx = int(x * step); lx < std::min(large.Width(), int(std::ceil((x + 1) * step))); ++lx) {
              low = std::min(low, green(lx, ly));
              high = std::max(high, green(lx, ly));
            }
          outside += g < low || g > high;
        }
      for (int y = 0; y < large.Height(); ++y)
        for (int x = 0; x < large.Width(); ++x) want += green(x, y);
      EXPECT_NEAR(got / (double(buffer.Width()) * buffer.Height()), want / (double(large.Width()) * large.Height()), 0.3);
      EXPECT_EQ(outside, 0);
      continue;
    }
    ASSERT_EQ(buffer.Width(), expected.Width());
    const TColor corner = expected.Pixel(0, 0);
    int differing = 0;
    for (int y = 0; y < expected.Height(); ++y)
      for (int x = 0; x < expected.Width(); ++x) {
        const TColor want = expected.Pixel(x, y) == corner ? clWhite : expected.Pixel(x, y);
        differing += buffer.Pixel(x, y) != want;
      }
    EXPECT_EQ(differing, 0);
  }
}

// A second's partial redraw works in the screen's pixels: it leaves the
// picture as a whole render of that moment, with and without soft edges,
// and the window shows the picture pixel for pixel.
TEST_F(DevicePixels, PartialRedrawsEqualWholeRendersAndTheWindowShowsThemAsTheyAre) {
  TTocsal* whole = new TTocsal(nullptr, &carrier_);
  Probe(whole).FTimer->SetEnabled(false);
  whole->FMute = true;
  const struct {
    const char* dial;
    int size;
    bool smooth;
  } rows[] = {{"Gem", 100, false}, {"Antique", 57, true}, {"Traditional", 20, true}, {"Roman", 33, false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.dial) + " at " + std::to_string(row.size) + (row.smooth ? ", smooth" : ""));
    for (TTocsal* c : {clock, whole}) {
      c->SetDial(row.dial);
      c->SetSmooth(row.smooth);
      c->SetSize(row.size);
    }
    clock->TimerTick();
    for (int step = 0; step < 80; ++step) {
      Step(step % 29 == 28 ? 11 * 60 + 3 : 1);
      clock->TimerTick();
      whole->Render(clock->FWindow->ClientWidth(), clock->FWindow->ClientHeight(), false);
      ASSERT_EQ(RowsDiffering(*Probe(clock).FBuffer, *Probe(whole).FBuffer), 0)
          << hour_ << ":" << minute_ << ":" << second_;
    }
    const TBitmap& buffer = *Probe(clock).FBuffer;
    const QImage shot = NativeWidgetOf(clock->FWindow)->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shot.width(), buffer.Width());
    ASSERT_EQ(shot.height(), buffer.Height());
    int differing = 0;
    for (int y = 0; y < buffer.Height(); ++y)
      for (int x = 0; x < buffer.Width(); ++x) {
        const QRgb p = shot.pixel(x, y);
        differing += RGB(qRed(p), qGreen(p), qBlue(p)) != buffer.Pixel(x, y);
      }
    EXPECT_EQ(differing, 0);
  }
  whole->Release();
}
