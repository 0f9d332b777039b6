// Carved stone: a white veined marble face set in a polished black marble
// frame with a pale stone fillet, upright incised Roman numerals and a
// carved minute track. The picture is slightly wider than high, so the
// frame follows the window's ellipse while the marks stay on circles.
#include "tools/dialgen/dials.h"
#include "tools/dialgen/facekit.h"
#include "tools/dialgen/fonts.h"

#include <QPainter>

#include <cmath>
#include <numbers>

namespace dialgen {
namespace {

const Frame kFrame{235, 231};
const double kOuterRx = kFrame.OuterRx();  // 116.5
const double kOuterRy = kFrame.OuterRy();  // 114.5
constexpr double kFrameWidth = 11;
constexpr double kFilletWidth = 2.5;

constexpr Rgb kNero{30, 33, 34};
constexpr Rgb kNeroVein{150, 152, 150};
constexpr Rgb kPolish{250, 250, 246};
constexpr Rgb kFillet{214, 206, 190};
constexpr Rgb kCarrara{238, 236, 230};
constexpr Rgb kCarraraShade{222, 220, 214};
constexpr Rgb kVein{140, 143, 150};
const QColor kIncised(44, 42, 40);
const QColor kCarvedLight(253, 252, 249);

constexpr double kTrackOuter = 97;
constexpr double kTrackInner = 90.5;
constexpr double kNumeralOuter = 86.5;
constexpr double kNumeralSize = 27;
constexpr double kNumeralNarrowing = 0.86;
const char* const kNumerals[12] = {"XII", "I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX", "X", "XI"};

// Distance inward from the outer ellipse along the ray from the hub; the
// axes differ by two pixels only, so this is close to the true distance.
double Depth(double dx, double dy)
{
    const double r = std::hypot(dx, dy);
    if (r < 1e-9) return kOuterRy;
    const double ux = dx / r, uy = dy / r;
    const double edge = 1 / std::hypot(ux / kOuterRx, uy / kOuterRy);
    return edge - r;
}

Rgb MarbleFrame(double dx, double dy, double depth)
{
    static const Noise veins(31), warp(32);
    const double w = warp.Fractal(dx / 50, dy / 50, 3) * 3;
    const double v = veins.Ridged(dx / 60 + w, dy / 60 - w, 5);
    Rgb c = Mix(kNero, kNeroVein, (1 - SmoothStep(0, 0.07, v)) * 0.55);
    // A rounded, polished moulding.
    const double t = Clamp01(depth / kFrameWidth);
    const Lit lit = LightRing(dx, dy, -1.0 * std::cos(std::numbers::pi * t), 35);
    return c * (0.45 + 0.8 * lit.diffuse) + kPolish * (0.55 * lit.specular);
}

Rgb Fillet(double dx, double dy, double depth)
{
    // A small step down to the face: lit on its far side, shaded near.
    const double t = (depth - kFrameWidth) / kFilletWidth;
    const Lit lit = LightRing(dx, dy, 0.9 - 1.2 * t, 8);
    return kFillet * (0.55 + 0.55 * lit.diffuse);
}

Rgb Carrara(double dx, double dy, double depth)
{
    static const Noise veins(33), warp(34), cloud(35), fine(36);
    const double r = std::hypot(dx, dy);
    const double quiet = 0.2 + 0.8 * SmoothStep(35, 85, r);
    // Veins run in long streaks from upper left to lower right.
    const double along = (dx + dy) * 0.7071, across = (dy - dx) * 0.7071;
    const double w = warp.Fractal(along / 90, across / 45, 4) * 1.6;
    // Broad, feathered main veins and a few faint hairlines.
    const double main = std::pow(1 - SmoothStep(0, 0.11, veins.Ridged(along / 220 + w, across / 60 + w * 0.5, 6)), 1.8);
    const double hair = 1 - SmoothStep(0, 0.035, veins.Ridged(along / 110 - w, across / 28 + 7, 4));
    Rgb c = Mix(kCarrara, kCarraraShade, SmoothStep(0.3, 0.75, cloud.Fractal(along / 60, across / 25, 4)));
    c = c * (1 + (fine.At(dx * 0.7, dy * 0.7) - 0.5) * 0.02);
    c = Mix(c, kVein, (main * 0.42 + hair * 0.14) * quiet);
    // The face lies below the fillet and takes its shadow.
    return c * (1 - 0.18 * (1 - SmoothStep(kFrameWidth + kFilletWidth, kFrameWidth + kFilletWidth + 5, depth)));
}

Rgb Surface(double dx, double dy)
{
    const double depth = Depth(dx, dy);
    if (depth < kFrameWidth) return MarbleFrame(dx, dy, depth);
    if (depth < kFrameWidth + kFilletWidth) return Fillet(dx, dy, depth);
    return Carrara(dx, dy, depth);
}

// Incised marks: their lower right edge catches the light.
void Carve(QPainter& p, const QPainterPath& shape)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kCarvedLight);
    p.drawPath(shape.translated(0.7, 0.8));
    p.setBrush(kIncised);
    p.drawPath(shape);
}

void CarveRing(QPainter& p, double radius, double width)
{
    QPainterPath ring;
    ring.addEllipse(kFrame.Hub(), radius + width / 2, radius + width / 2);
    ring.addEllipse(kFrame.Hub(), radius - width / 2, radius - width / 2);
    Carve(p, ring);
}

void MinuteTrack(QPainter& p)
{
    CarveRing(p, kTrackOuter, 1.3);
    CarveRing(p, kTrackInner, 0.9);
    const QPointF hub = kFrame.Hub();
    QPainterPath ticks;
    for (int minute = 0; minute < 60; ++minute) {
        const double angle = minute * 6;
        if (minute % 5 == 0) {
            // A wedge pointing at the hour, as a mason would cut it.
            QPainterPath wedge;
            wedge.moveTo(Polar(hub, kTrackInner, angle));
            wedge.lineTo(Polar(hub, kTrackOuter, angle - 2.0));
            wedge.lineTo(Polar(hub, kTrackOuter, angle + 2.0));
            wedge.closeSubpath();
            ticks.addPath(wedge);
        } else {
            ticks.addPath(Sector(hub, kTrackInner, kTrackOuter, angle, 0.4, 0.4));
        }
    }
    Carve(p, ticks);
}

void Numerals(QPainter& p)
{
    const QRawFont font = LoadFont(fonts::kLibertineSemibold, kNumeralSize);
    QPainterPath all;
    for (int hour = 0; hour < 12; ++hour) {
        QTransform narrow;
        narrow.scale(kNumeralNarrowing, 1);
        const QPainterPath numeral = narrow.map(TextPath(font, kNumerals[hour], 0.3));
        all.addPath(UprightInside(numeral, kFrame.Hub(), hour * 30, kNumeralOuter));
    }
    Carve(p, all);
}

}  // namespace

QImage DrawRoman()
{
    QImage face = Shade(kFrame, Surface);
    QPainter p(&face);
    p.scale(PictureScale(), PictureScale());
    p.setRenderHint(QPainter::Antialiasing);
    MinuteTrack(p);
    Numerals(p);
    return face;
}

}  // namespace dialgen
