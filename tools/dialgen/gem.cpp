// A cut jewel: a pale, brilliant-cut crystal face under a ring of faceted
// sapphire set in silver, sapphire batons at the hours and numerals at the
// quarters. The face stays pale so the red and black hands stand out.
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
constexpr double kFaceEdge = 96.5;
constexpr int kBezelFacets = 40;

constexpr Rgb kSapphireDeep{6, 14, 52};
constexpr Rgb kSapphire{28, 64, 168};
constexpr Rgb kSapphireLight{120, 170, 245};
constexpr Rgb kSparkle{240, 246, 255};
constexpr Rgb kCrystalShadow{192, 208, 236};
constexpr Rgb kCrystalLight{246, 249, 255};
const QColor kSilver(206, 212, 224);
const QColor kSilverDark(74, 82, 104);
const QColor kNavy(18, 32, 86);

// The brilliant's proportions, as fractions of the face radius.
constexpr double kTable = 0.40;
constexpr double kStarPoint = 0.70;

constexpr double kTrackOuter = 93;
constexpr double kTrackInner = 88;
constexpr double kBatonOuter = 85;
constexpr double kBatonInner = 64;
constexpr double kNumeralSize = 29;

double Radians(double degrees) { return degrees * std::numbers::pi / 180; }

Rgb SapphireRamp(double v)
{
    v = Clamp01(v);
    if (v < 0.4) return Mix(kSapphireDeep, kSapphire, v / 0.4);
    if (v < 0.8) return Mix(kSapphire, kSapphireLight, (v - 0.4) / 0.4);
    return Mix(kSapphireLight, kSparkle, (v - 0.8) / 0.2);
}

// Two rows of triangular facets: those pointing outward tilt toward the
// hub, those between them tilt away, each with its own small twist, so the
// ring glitters unevenly as a real stone does.
Rgb Bezel(double dx, double dy, double r)
{
    static const Noise twist(21);
    const double t = Clamp01((r - kFaceEdge) / (kOuter - kFaceEdge));
    double turn = std::atan2(dx, -dy) / (2 * std::numbers::pi);
    if (turn < 0) turn += 1;
    const double segment = turn * kBezelFacets;
    const int index = int(segment);
    const double u = segment - index;
    const bool outward = t <= 1 - 2 * std::abs(u - 0.5);
    const int facet = outward ? index * 2 : (u < 0.5 ? index * 2 - 1 : index * 2 + 1);
    const double centreTurn = (facet + 1) * 0.5 / kBezelFacets;
    const double a = centreTurn * 2 * std::numbers::pi;
    const double tilt = outward ? -0.3 : 0.4;
    const double side = (twist.Hash(facet, 3) - 0.5) * 1.1;
    const double nx = std::sin(a) * tilt + std::cos(a) * side;
    const double ny = -std::cos(a) * tilt + std::sin(a) * side;
    const Lit lit = Light(nx, ny, 1, 40);
    // Light gathers in the middle of the stone and fades toward its rims.
    const double depth = 0.75 + 0.25 * std::sin(std::numbers::pi * t);
    return SapphireRamp((0.08 + 0.62 * lit.diffuse * lit.diffuse) * depth + 0.5 * lit.specular);
}

Rgb Surface(double dx, double dy)
{
    const double r = std::hypot(dx, dy);
    if (r >= kFaceEdge) return Bezel(dx, dy, r);
    return kCrystalLight;
}

QPointF At(double radius, double angle) { return Polar(kFrame.Hub(), radius, angle); }

void Facet(QPainter& p, const QPolygonF& shape, double normalAngle, double tilt)
{
    const double a = Radians(normalAngle);
    const Lit lit = Light(std::sin(a) * tilt, -std::cos(a) * tilt, 1, 12);
    const double v = Clamp01(0.05 + 0.9 * lit.diffuse + 0.25 * lit.specular);
    p.setBrush(ToColour(Mix(kCrystalShadow, kCrystalLight, v)));
    p.drawPolygon(shape);
}

// The top of a round brilliant seen from above: table, eight star facets,
// eight kites and sixteen upper girdle facets, flat-shaded and clipped to
// the face. The table in the middle is left plain for the hands.
void Brilliant(QPainter& p)
{
    const double girdle = kFaceEdge + 4;  // beyond the face edge, clipped
    const double table = kFaceEdge * kTable;
    const double star = kFaceEdge * kStarPoint;
    QPainterPath face;
    face.addEllipse(kFrame.Hub(), kFaceEdge, kFaceEdge);
    p.setClipPath(face);
    p.setPen(QPen(ToColour(kCrystalShadow * 0.93), 0.6));
    for (int k = 0; k < 8; ++k) {
        const double vertex = 22.5 + 45 * k;       // table corner, kite axis
        const double apex = vertex + 22.5;         // star point
        Facet(p, {At(table, vertex), At(star, apex), At(table, vertex + 45)}, apex, 0.25);
        Facet(p, {At(table, vertex), At(star, vertex - 22.5), At(girdle, vertex), At(star, apex)}, vertex, 0.45);
        Facet(p, {At(star, apex), At(girdle, vertex), At(girdle, apex)}, apex - 8, 0.7);
        Facet(p, {At(star, apex), At(girdle, apex), At(girdle, vertex + 45)}, apex + 8, 0.7);
    }
    QPolygonF octagon;
    for (int k = 0; k < 8; ++k) octagon << At(table, 22.5 + 45 * k);
    p.setBrush(ToColour(kCrystalLight));
    p.drawPolygon(octagon);
    p.setClipping(false);
}

void Settings(QPainter& p)
{
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kSilverDark, 1.0));
    p.drawEllipse(kFrame.Hub(), kFaceEdge - 0.9, kFaceEdge - 0.9);
    p.setPen(QPen(kSilver, 1.6));
    p.drawEllipse(kFrame.Hub(), kFaceEdge, kFaceEdge);
    p.setPen(QPen(kSilver, 1.4));
    p.drawEllipse(kFrame.Hub(), kOuter - 0.6, kOuter - 0.6);
}

void MinuteTrack(QPainter& p)
{
    for (int minute = 0; minute < 60; ++minute) {
        if (minute % 5 == 0) continue;
        p.setPen(QPen(kNavy, 0.9, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(At(kTrackInner, minute * 6), At(kTrackOuter, minute * 6));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(kNavy);
    for (int hour = 0; hour < 12; ++hour) p.drawEllipse(At((kTrackInner + kTrackOuter) / 2, hour * 30), 1.8, 1.8);
}

// A long, four-faceted sapphire baton.
void Baton(QPainter& p, double angle)
{
    const double mid = (kBatonInner + kBatonOuter) / 2 + 2;
    const double half = 4.4;
    const double a = Radians(angle);
    const QPointF along(std::sin(a), -std::cos(a)), across(std::cos(a), std::sin(a));
    const QPointF hub = kFrame.Hub();
    const QPointF inner = hub + along * kBatonInner, outer = hub + along * kBatonOuter;
    const QPointF left = hub + along * mid - across * half, right = hub + along * mid + across * half;
    const QPointF centre = hub + along * mid;
    struct Part {
        QPolygonF shape;
        double tiltAlong, tiltAcross;
    };
    const Part parts[] = {{{inner, left, centre}, -0.5, -0.8}, {{left, outer, centre}, 0.8, -0.8},
                          {{outer, right, centre}, 0.8, 0.8}, {{right, inner, centre}, -0.5, 0.8}};
    p.setPen(Qt::NoPen);
    for (const Part& part : parts) {
        const QPointF n = along * part.tiltAlong + across * part.tiltAcross;
        const Lit lit = Light(n.x(), n.y(), 1, 20);
        p.setBrush(ToColour(SapphireRamp(0.12 + 0.75 * lit.diffuse * lit.diffuse + 0.5 * lit.specular)));
        p.drawPolygon(part.shape);
    }
    p.setPen(QPen(kNavy, 0.7));
    p.setBrush(Qt::NoBrush);
    p.drawPolygon(QPolygonF{inner, left, outer, right});
}

void HourMarks(QPainter& p)
{
    const QRawFont font = LoadFont(fonts::kBiolinumBold, kNumeralSize);
    const char* const numerals[4] = {"12", "3", "6", "9"};
    for (int hour = 0; hour < 12; ++hour) {
        if (hour % 3 != 0) {
            Baton(p, hour * 30);
            continue;
        }
        const QPainterPath numeral = UprightInside(TextPath(font, numerals[hour / 3]), kFrame.Hub(), hour * 30, kBatonOuter);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 200));
        p.drawPath(numeral.translated(0.6, 0.8));
        p.setBrush(kNavy);
        p.drawPath(numeral);
    }
}

}  // namespace

QImage DrawGem()
{
    QImage face = Shade(kFrame, Surface);
    QPainter p(&face);
    p.scale(PictureScale(), PictureScale());
    p.setRenderHint(QPainter::Antialiasing);
    Brilliant(p);
    Settings(p);
    MinuteTrack(p);
    HourMarks(p);
    return face;
}

}  // namespace dialgen
