// A wall clock of the old school: a turned mahogany bezel with a polished
// brass ring, a cream enamel face, a railway minute track and black serif
// numerals. The face stays light so the brown hands read.
#include "tools/dialgen/dials.h"
#include "tools/dialgen/facekit.h"
#include "tools/dialgen/fonts.h"

#include <QPainter>

#include <cmath>
#include <numbers>

namespace dialgen {
namespace {

const Frame kFrame{232, 232};
const double kOuter = kFrame.OuterRadius();  // 114.5
constexpr double kWoodInner = 100.5;
constexpr double kFaceEdge = 96;

constexpr Rgb kWoodDark{74, 30, 16};
constexpr Rgb kWoodLight{140, 66, 34};
constexpr Rgb kVarnish{255, 232, 205};
constexpr Rgb kBrassDark{112, 80, 30};
constexpr Rgb kBrass{206, 164, 82};
constexpr Rgb kBrassBright{255, 238, 180};
constexpr Rgb kEnamelCentre{249, 245, 232};
constexpr Rgb kEnamelEdge{238, 230, 208};
const QColor kInk(22, 20, 18);

constexpr double kTrackOuter = 92;
constexpr double kTrackInner = 86.5;
constexpr double kNumeralOuter = 82.5;
constexpr double kNumeralSize = 25;

// Straight grain across the whole bezel, as a ring cut from one board,
// under a varnished, rounded profile.
Rgb Wood(double dx, double dy, double r)
{
    static const Noise figure(41), pores(42), flow(43);
    const double bend = flow.Fractal(dx / 90, dy / 30, 5) * 26;
    const double grain = std::sin((dy + bend) * 0.45 + figure.Fractal(dx / 40, dy / 9, 3) * 4);
    const double rays = figure.Fractal(dx / 10, dy / 2, 2);
    Rgb c = Mix(kWoodDark, kWoodLight, 0.5 + 0.32 * grain + 0.25 * (rays - 0.5));
    c = c * (1 + (pores.At(dx * 1.4, dy * 0.4) - 0.5) * 0.12);
    const double t = Clamp01((r - kWoodInner) / (kOuter - kWoodInner));
    const Lit lit = LightRing(dx, dy, -1.1 * std::cos(std::numbers::pi * t), 25);
    return c * (0.5 + 0.75 * lit.diffuse) + kVarnish * (0.35 * lit.specular);
}

Rgb Brass(double dx, double dy, double r)
{
    const double t = Clamp01((r - kFaceEdge) / (kWoodInner - kFaceEdge));
    // A bevel sloping down to the face.
    const Lit lit = LightRing(dx, dy, 0.5 - 1.2 * t, 20);
    const Rgb base = Mix(kBrassDark, kBrass, Clamp01(0.2 + 0.9 * lit.diffuse));
    return Mix(base, kBrassBright, Clamp01(lit.specular * 0.9));
}

Rgb Enamel(double r)
{
    const Rgb c = Mix(kEnamelCentre, kEnamelEdge, std::pow(Clamp01(r / kFaceEdge), 2));
    return c * (1 - 0.12 * SmoothStep(kFaceEdge - 4, kFaceEdge, r));
}

Rgb Surface(double dx, double dy)
{
    const double r = std::hypot(dx, dy);
    if (r >= kWoodInner) return Wood(dx, dy, r);
    if (r >= kFaceEdge) return Brass(dx, dy, r);
    return Enamel(r);
}

void Ring(QPainter& p, double radius, const QColor& colour, double width)
{
    StrokeCircle(p, kFrame.Hub(), radius, colour, width);
}

void MinuteTrack(QPainter& p)
{
    Ring(p, kTrackOuter, kInk, 1.2);
    Ring(p, kTrackInner, kInk, 0.8);
    const QPointF hub = kFrame.Hub();
    for (int minute = 0; minute < 60; ++minute) {
        const bool five = minute % 5 == 0;
        p.setPen(QPen(kInk, five ? 2.4 : 0.9, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(Polar(hub, five ? kTrackInner - 1.5 : kTrackInner, minute * 6), Polar(hub, kTrackOuter, minute * 6));
    }
}

void Numerals(QPainter& p)
{
    const QRawFont font = LoadFont(fonts::kLiberationSerifBold, kNumeralSize);
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    for (int hour = 1; hour <= 12; ++hour)
        p.drawPath(UprightInside(TextPath(font, QString::number(hour), -0.5), kFrame.Hub(), hour * 30, kNumeralOuter));
}

}  // namespace

QImage DrawTraditional()
{
    QImage face = Shade(kFrame, Surface);
    QPainter p(&face);
    p.scale(PictureScale(), PictureScale());
    p.setRenderHint(QPainter::Antialiasing);
    // A dark rim out to the picture's edge gives the window a clean outline.
    Ring(p, kOuter + 1.5, QColor(44, 18, 9), 3.0);
    Ring(p, kFaceEdge, QColor(96, 70, 28), 0.8);
    MinuteTrack(p);
    Numerals(p);
    return face;
}

}  // namespace dialgen
