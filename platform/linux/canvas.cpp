// TCanvas on Qt: a QPainter over the bitmap's own rows, or the paint
// event's painter on a window, where pictures go over in bands of 32-bit
// rows.
#include "platform/canvas.h"

#include <QFont>
#include <algorithm>
#include <cmath>
#include <vector>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPolygon>
#include <QTransform>

#include "platform/bitmap.h"
#include "platform/linux/painter.h"
#include "platform/linux/qtconvert.h"

namespace {

// A painter over the bitmap's own memory.
class BitmapPainter final : public TCanvas::Native {
 public:
  explicit BitmapPainter(TBitmap* bitmap)
      : image_(bitmap->ScanLine(0), bitmap->Width(), bitmap->Height(), bitmap->RowBytes(), QImage::Format_BGR888),
        painter_(&image_) {
    painter_.setRenderHint(QPainter::Antialiasing, false);
  }
  QPainter* Painter() override { return &painter_; }

 private:
  QImage image_;
  QPainter painter_;
};

// The pixels of box (in source's pixels) onto a window, source's (0, 0) at
// offset. The rows go over as 32-bit pixels, the window's own format, so
// Qt copies them plainly; and in bands short enough that Qt does not split
// the copy over its thread pool, which would wake several threads for a
// copy that takes microseconds.
void CopyBands(QPainter& painter, const TBitmap& source, const TRect& box, const QPoint& offset) {
  constexpr int BandRows = 32;
  const int width = box.Right - box.Left;
  for (int bandTop = box.Top; bandTop < box.Bottom; bandTop += BandRows) {
    const int rows = std::min(BandRows, box.Bottom - bandTop);
    QImage band(width, rows, QImage::Format_RGB32);
    for (int y = 0; y < rows; ++y) {
      const std::uint8_t* s = source.ScanLine(bandTop + y) + 3 * box.Left;
      auto* d = reinterpret_cast<QRgb*>(band.scanLine(y));
      for (int x = 0; x < width; ++x, s += 3) d[x] = qRgb(s[2], s[1], s[0]);
    }
    painter.drawImage(offset + QPoint(box.Left, bandTop), band);
  }
}

// An unscaled opaque copy onto a window, limited to the part that is being
// repainted.
void CopyToWindow(QPainter& painter, const TRect& rect, const TRect& changeable, const TBitmap& source) {
  const int left = std::max(rect.Left, changeable.Left);
  const int top = std::max(rect.Top, changeable.Top);
  const int right = std::min(rect.Right, changeable.Right);
  const int bottom = std::min(rect.Bottom, changeable.Bottom);
  if (right <= left || bottom <= top) return;
  CopyBands(painter, source, TRect{left - rect.Left, top - rect.Top, right - rect.Left, bottom - rect.Top},
            QPoint(rect.Left, rect.Top));
}

// A picture of more pixels than the window has units (a screen at 150 or
// 200 %) goes over pixel for pixel: the painter's scaling is undone, so the
// copy is the plain one of an unscaled picture (a scaled one goes through
// the toolkit's scaling, spread over its thread pool).
void CopyDeviceToWindow(QPainter& painter, int x, int y, const TRect& changeable, const TBitmap& source) {
  const double ratio = source.PixelRatio;
  const int left = std::max(0, int(std::floor((changeable.Left - x) * ratio)));
  const int top = std::max(0, int(std::floor((changeable.Top - y) * ratio)));
  const int right = std::min(source.Width(), int(std::ceil((changeable.Right - x) * ratio)));
  const int bottom = std::min(source.Height(), int(std::ceil((changeable.Bottom - y) * ratio)));
  if (right <= left || bottom <= top) return;
  painter.save();
  painter.translate(x, y);
  painter.setWorldTransform(QTransform::fromScale(1 / ratio, 1 / ratio), true);
  CopyBands(painter, source, TRect{left, top, right, bottom}, QPoint());
  painter.restore();
}

}  // namespace

TCanvas::TCanvas(TBitmap* target) : target_(target) {}

TCanvas::~TCanvas() = default;

std::unique_ptr<TCanvas::Native> TCanvas::Begin() {
  if (!target_ || target_->Empty()) return nullptr;
  if (batchDepth_ > 0) {
    if (!held_) held_ = std::make_unique<BitmapPainter>(target_);
    return std::make_unique<BorrowedPainter>(held_->Painter());
  }
  return std::make_unique<BitmapPainter>(target_);
}

TCanvas::Batch::Batch(TCanvas& canvas) : canvas_(canvas) { ++canvas_.batchDepth_; }

TCanvas::Batch::~Batch() {
  if (--canvas_.batchDepth_ == 0) canvas_.held_.reset();
}

void TCanvas::FillRect(const TRect& rect) {
  auto scope = Begin();
  if (!scope) return;
  QPainter* p = scope->Painter();
  p->fillRect(QRect(rect.Left, rect.Top, rect.Width(), rect.Height()), ToQColor(Brush.Color));
}

// The toolkit spreads a fill of more than about a hundred spans (rows of a
// shape, runs of its outline) over its thread pool, which wakes a dozen
// threads for a fill of microseconds (the hands of a large clock on a
// screen at 200 %): a large shape is drawn in tiles of fewer, each pixel as
// it would be at once.
template <typename Draw>
void InTiles(QPainter& painter, const QRect& bounds, Draw draw) {
  constexpr int Tile = 32;
  if (bounds.height() <= Tile && bounds.width() <= Tile) {
    draw();
    return;
  }
  painter.save();
  for (int top = bounds.top(); top <= bounds.bottom(); top += Tile)
    for (int left = bounds.left(); left <= bounds.right(); left += Tile) {
      painter.setClipRect(QRect(left, top, Tile, Tile));
      draw();
    }
  painter.restore();
}

void TCanvas::Polygon(const std::vector<TPoint>& points) {
  auto scope = Begin();
  if (!scope) return;
  QPainter* p = scope->Painter();
  QPolygon polygon;
  for (const TPoint& pt : points) polygon << QPoint(pt.x, pt.y);
  p->setPen(QPen(ToQColor(Pen.Color), 0));
  p->setBrush(Brush.Style == bsSolid ? QBrush(ToQColor(Brush.Color)) : QBrush(Qt::NoBrush));
  InTiles(*p, polygon.boundingRect().adjusted(-1, -1, 1, 1), [&] { p->drawPolygon(polygon); });
}

void TCanvas::Ellipse(int x1, int y1, int x2, int y2) {
  auto scope = Begin();
  if (!scope) return;
  QPainter* p = scope->Painter();
  p->setPen(QPen(ToQColor(Pen.Color), 0));
  p->setBrush(Brush.Style == bsSolid ? QBrush(ToQColor(Brush.Color)) : QBrush(Qt::NoBrush));
  if (x2 - x1 >= 1 && y2 - y1 >= 1) p->drawEllipse(QRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1));
}

void TCanvas::MoveTo(int x, int y) { penPos_ = {x, y}; }

void TCanvas::LineTo(int x, int y) {
  auto scope = Begin();
  if (scope) {
    QPainter* p = scope->Painter();
    p->setPen(QPen(ToQColor(Pen.Color), 0));
    p->drawLine(penPos_.x, penPos_.y, x, y);
  }
  penPos_ = {x, y};
}

void TCanvas::StretchDraw(const TRect& rect, const TBitmap& source) {
  if (source.Empty() || rect.Width() <= 0 || rect.Height() <= 0) return;
  if (target_) {
    StretchPixels(*target_, rect, source);
    return;
  }
  auto scope = Begin();
  if (!scope) return;
  QPainter* p = scope->Painter();
  if (!source.Transparent && rect.Width() == source.Width() && rect.Height() == source.Height()) {
    CopyToWindow(*p, rect, scope->Changeable(rect), source);
    return;
  }
  QImage image(source.ScanLine(0), source.Width(), source.Height(), source.RowBytes(), QImage::Format_BGR888);
  if (source.Transparent) {
    QImage masked = image.convertToFormat(QImage::Format_ARGB32);
    QRgb key = qRgb(GetRValue(source.TransparentColor), GetGValue(source.TransparentColor), GetBValue(source.TransparentColor));
    for (int y = 0; y < masked.height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(masked.scanLine(y));
      for (int x = 0; x < masked.width(); ++x)
        if ((line[x] & 0xFFFFFF) == (key & 0xFFFFFF)) line[x] = 0;
    }
    p->drawImage(QRect(rect.Left, rect.Top, rect.Width(), rect.Height()), masked);
  } else {
    p->drawImage(QRect(rect.Left, rect.Top, rect.Width(), rect.Height()), image);
  }
}

void TCanvas::Draw(int x, int y, const TBitmap& source) {
  if (!target_ && source.PixelRatio != 1.0 && !source.Empty()) {
    auto scope = Begin();
    if (!scope) return;
    const TRect rect{x, y, x + int(std::ceil(source.Width() / source.PixelRatio)),
                     y + int(std::ceil(source.Height() / source.PixelRatio))};
    CopyDeviceToWindow(*scope->Painter(), x, y, scope->Changeable(rect), source);
    return;
  }
  StretchDraw(TRect{x, y, x + source.Width(), y + source.Height()}, source);
}

void TCanvas::TextOut(int x, int y, const std::string& text) {
  auto scope = Begin();
  if (!scope) return;
  QPainter* p = scope->Painter();
  QFont font = ToQFont(Font);
  p->setFont(font);
  QString s = QString::fromUtf8(text.data(), int(text.size()));
  QFontMetrics metrics(font, p->device());
  QRect box(x, y, metrics.horizontalAdvance(s), metrics.height());
  if (Brush.Style == bsSolid) p->fillRect(box, ToQColor(Brush.Color));
  p->setPen(ToQColor(Font.Color));
  p->drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, s);
}

int TCanvas::TextWidth(const std::string& text) {
  QImage probe(1, 1, QImage::Format_BGR888);
  QFontMetrics metrics(ToQFont(Font), &probe);
  return metrics.horizontalAdvance(QString::fromUtf8(text.data(), int(text.size())));
}

int TCanvas::TextHeight(const std::string& text) {
  QImage probe(1, 1, QImage::Format_BGR888);
  QFontMetrics metrics(ToQFont(Font), &probe);
  return metrics.height();
}
