// Aged parchment under a thin dark brass bezel: radial Roman numerals in
// sepia, a double chapter ring and gold-brown fleurons between the hours.
#include "tools/dialgen/dials.h"
#include "tools/dialgen/facekit.h"
#include "tools/dialgen/fonts.h"

#include <QPainter>

#include <cmath>
#include <numbers>

namespace dialgen {
namespace {

const Frame kFrame{234, 234};
const double kOuter = kFrame.OuterRadius();  // 115.5
constexpr double kBezelWidth = 7;
const double kFaceEdge = kOuter - kBezelWidth;

constexpr Rgb kBrass{86, 62, 24};
constexpr Rgb kBrassGlint{240, 210, 140};
constexpr Rgb kPaperCentre{242, 232, 204};
constexpr Rgb kPaperEdge{222, 200, 152};
constexpr Rgb kStain{170, 128, 74};
const QColor kSepia(58, 38, 20);
const QColor kGoldBrown(152, 110, 42);

constexpr double kChapterOuter = 103.5;
constexpr double kChapterInner = 97.5;
constexpr double kNumeralRadius = 84.5;
constexpr double kNumeralSize = 25;
constexpr double kNumeralNarrowing = 0.82;
constexpr double kInnerRing = 71.5;
const char* const kNumerals[12] = {"XII", "I", "II", "III", "IIII", "V", "VI", "VII", "VIII", "IX", "X", "XI"};

struct Spot {
    double angle, radius, size;
};
// Foxing: the brown specks old paper gathers, kept away from the centre.
constexpr Spot kSpots[] = {{38, 92, 3.5}, {141, 77, 2.5}, {203, 95, 4.5}, {262, 66, 2},
                           {305, 88, 3}, {20, 62, 2}, {172, 101, 2.5}, {96, 99, 3}};

Rgb Bezel(double dx, double dy, double r)
{
    const double t = std::min(1.0, (r - kFaceEdge) / kBezelWidth);
    // A rounded bead: rising from the face, falling to the outer edge.
    const double slope = 0.9 * std::cos(std::numbers::pi * t);
    const Lit lit = LightRing(dx, dy, slope, 18);
    return kBrass * (0.35 + 0.9 * lit.diffuse) + kBrassGlint * (0.45 * lit.specular);
}

Rgb Paper(double dx, double dy, double r)
{
    static const Noise mottle(11), grain(12), stain(13);
    const double quiet = 0.25 + 0.75 * SmoothStep(35, 80, r);
    Rgb c = Mix(kPaperCentre, kPaperEdge, std::pow(SmoothStep(15, kFaceEdge, r), 1.6));
    c = c * (1 + (mottle.Fractal(dx / 38, dy / 38, 5) - 0.5) * 0.14 * quiet);
    c = c * (1 + (grain.At(dx * 0.9, dy * 0.35) - 0.5) * 0.035);
    const double s = stain.Fractal(dx / 24 + 40, dy / 24, 4);
    c = Mix(c, kStain, SmoothStep(0.6, 0.75, s) * 0.22 * quiet);
    for (const Spot& spot : kSpots) {
        const double a = spot.angle * std::numbers::pi / 180;
        const double d = std::hypot(dx - spot.radius * std::sin(a), dy + spot.radius * std::cos(a));
        c = Mix(c, kStain, 0.3 * (1 - SmoothStep(0, spot.size, d)));
    }
    // The bezel's lip casts a soft shadow on the paper.
    return c * (1 - 0.22 * SmoothStep(kFaceEdge - 5, kFaceEdge, r));
}

Rgb Surface(double dx, double dy)
{
    const double r = std::hypot(dx, dy);
    return r >= kFaceEdge ? Bezel(dx, dy, r) : Paper(dx, dy, r);
}

void Ring(QPainter& p, double radius, const QColor& colour, double width)
{
    StrokeCircle(p, kFrame.Hub(), radius, colour, width);
}

void ChapterRing(QPainter& p)
{
    Ring(p, kFaceEdge, QColor(52, 36, 14), 1.2);
    Ring(p, kOuter, QColor(48, 34, 14), 1.0);
    Ring(p, kChapterOuter, kSepia, 1.4);
    Ring(p, kChapterInner, kSepia, 0.9);
    const QPointF hub = kFrame.Hub();
    for (int minute = 0; minute < 60; ++minute) {
        const double angle = minute * 6;
        if (minute % 5 == 0) {
            p.setPen(Qt::NoPen);
            p.setBrush(kSepia);
            const double mid = (kChapterInner + kChapterOuter) / 2;
            QPainterPath lozenge;
            lozenge.moveTo(Polar(hub, kChapterInner + 0.3, angle));
            lozenge.lineTo(Polar(hub, mid, angle - 1.3));
            lozenge.lineTo(Polar(hub, kChapterOuter - 0.3, angle));
            lozenge.lineTo(Polar(hub, mid, angle + 1.3));
            lozenge.closeSubpath();
            p.drawPath(lozenge);
        } else {
            p.setPen(QPen(kSepia, 0.8, Qt::SolidLine, Qt::FlatCap));
            p.drawLine(Polar(hub, kChapterInner, angle), Polar(hub, kChapterOuter, angle));
        }
    }
}

void Numerals(QPainter& p)
{
    const QRawFont font = LoadFont(fonts::kGaramond, kNumeralSize);
    p.setPen(Qt::NoPen);
    p.setBrush(kSepia);
    for (int hour = 0; hour < 12; ++hour)
        p.drawPath(Radial(TextPath(font, kNumerals[hour], -0.6), kFrame.Hub(), kNumeralRadius, hour * 30,
                          kNumeralNarrowing));
}

// A small fleuron between the numerals: a lozenge flanked by two dots.
void Fleurons(QPainter& p)
{
    const QPointF hub = kFrame.Hub();
    p.setPen(Qt::NoPen);
    p.setBrush(kGoldBrown);
    for (int hour = 0; hour < 12; ++hour) {
        const double angle = hour * 30 + 15;
        QPainterPath leaf;
        leaf.moveTo(Polar(hub, kNumeralRadius - 5, angle));
        leaf.lineTo(Polar(hub, kNumeralRadius, angle - 1.6));
        leaf.lineTo(Polar(hub, kNumeralRadius + 5, angle));
        leaf.lineTo(Polar(hub, kNumeralRadius, angle + 1.6));
        leaf.closeSubpath();
        p.drawPath(leaf);
        p.drawEllipse(Polar(hub, kNumeralRadius, angle - 3.4), 1.0, 1.0);
        p.drawEllipse(Polar(hub, kNumeralRadius, angle + 3.4), 1.0, 1.0);
    }
}

void InnerRing(QPainter& p)
{
    Ring(p, kInnerRing, kGoldBrown, 1.0);
    const QPointF hub = kFrame.Hub();
    p.setPen(Qt::NoPen);
    p.setBrush(kGoldBrown);
    for (int i = 0; i < 120; ++i) p.drawEllipse(Polar(hub, kInnerRing - 3, i * 3), 0.55, 0.55);
}

// An engraver's flourish below the hub: two mirrored scrolls and a bud,
// thin and pale enough to stay under the hands.
void Flourish(QPainter& p)
{
    const QPointF hub = kFrame.Hub();
    QPainterPath half;
    half.moveTo(0, 38);
    half.cubicTo(6, 34, 14, 34, 17, 39);
    half.cubicTo(19, 43, 15, 47, 12, 45);
    half.cubicTo(10, 43.5, 11, 41, 13, 41.5);
    half.moveTo(0, 38);
    half.cubicTo(5, 42, 10, 49, 20, 50);
    QTransform mirror;
    mirror.scale(-1, 1);
    QPainterPath flourish = half;
    flourish.addPath(mirror.map(half));
    p.setPen(QPen(kGoldBrown, 0.9, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(flourish.translated(hub));
    p.setPen(Qt::NoPen);
    p.setBrush(kGoldBrown);
    QPainterPath bud;
    bud.moveTo(hub + QPointF(0, 31));
    bud.cubicTo(hub + QPointF(2.6, 34), hub + QPointF(2.6, 36), hub + QPointF(0, 38.5));
    bud.cubicTo(hub + QPointF(-2.6, 36), hub + QPointF(-2.6, 34), hub + QPointF(0, 31));
    p.drawPath(bud);
}

}  // namespace

QImage DrawAntique()
{
    QImage face = Shade(kFrame, Surface);
    QPainter p(&face);
    p.scale(PictureScale(), PictureScale());
    p.setRenderHint(QPainter::Antialiasing);
    ChapterRing(p);
    Numerals(p);
    Fleurons(p);
    InnerRing(p);
    Flourish(p);
    return face;
}

}  // namespace dialgen
