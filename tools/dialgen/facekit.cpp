#include "tools/dialgen/facekit.h"

#include <QColor>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>

namespace dialgen {

Rgb operator+(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
Rgb operator*(Rgb a, double k) { return {a.r * k, a.g * k, a.b * k}; }
Rgb Mix(Rgb a, Rgb b, double t) { return a * (1 - t) + b * t; }

namespace {
int Channel(double v) { return std::clamp(int(std::lround(v)), 0, 255); }
}  // namespace

QColor ToColour(Rgb c, double alpha)
{
    return QColor(Channel(c.r), Channel(c.g), Channel(c.b), Channel(alpha * 255));
}

QRgb ToRgb(Rgb c) { return qRgb(Channel(c.r), Channel(c.g), Channel(c.b)); }

double Clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

double SmoothStep(double edge0, double edge1, double v)
{
    const double t = Clamp01((v - edge0) / (edge1 - edge0));
    return t * t * (3 - 2 * t);
}

double Noise::Hash(int x, int y) const
{
    uint32_t h = seed_ * 0x9E3779B1u ^ uint32_t(x) * 0x85EBCA77u ^ uint32_t(y) * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return double(h) / 4294967296.0;
}

double Noise::At(double x, double y) const
{
    const double fx = std::floor(x), fy = std::floor(y);
    const int ix = int(fx), iy = int(fy);
    const double tx = x - fx, ty = y - fy;
    const double sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
    const double top = Hash(ix, iy) * (1 - sx) + Hash(ix + 1, iy) * sx;
    const double bottom = Hash(ix, iy + 1) * (1 - sx) + Hash(ix + 1, iy + 1) * sx;
    return top * (1 - sy) + bottom * sy;
}

double Noise::Fractal(double x, double y, int octaves) const
{
    double sum = 0, amplitude = 0.5, total = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += At(x, y) * amplitude;
        total += amplitude;
        // Each octave is turned a little so the lattice never shows.
        const double nx = x * 1.6 - y * 1.2 + 17.3, ny = x * 1.2 + y * 1.6 - 9.1;
        x = nx;
        y = ny;
        amplitude *= 0.5;
    }
    return sum / total;
}

double Noise::Ridged(double x, double y, int octaves) const
{
    return std::abs(Fractal(x, y, octaves) * 2 - 1);
}

namespace {
int gPictureScale = 1;
}

void SetPictureScale(int scale) { gPictureScale = scale < 1 ? 1 : scale; }
int PictureScale() { return gPictureScale; }

QImage Shade(const Frame& frame, const Shader& shader, int samples)
{
    const int scale = gPictureScale;
    QImage out(frame.width * scale, frame.height * scale, QImage::Format_RGB32);
    const double step = 1.0 / samples;
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            Rgb sum;
            for (int sy = 0; sy < samples; ++sy)
                for (int sx = 0; sx < samples; ++sx)
                    sum = sum + shader((x + (sx + 0.5) * step) / scale - frame.HubX(),
                                       (y + (sy + 0.5) * step) / scale - frame.HubY());
            line[x] = ToRgb(sum * (1.0 / (samples * samples)));
        }
    }
    return out;
}

void CutCorners(QImage& picture, QRgb corner)
{
    picture = picture.convertToFormat(QImage::Format_RGB32);
    const QRgb opaqueCorner = corner | 0xff000000u;
    const double rx = picture.width() / 2.0, ry = picture.height() / 2.0;
    for (int y = 0; y < picture.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            const double u = (x + 0.5 - rx) / rx, v = (y + 0.5 - ry) / ry;
            if (u * u + v * v > 1.0) {
                line[x] = opaqueCorner;
            } else if ((line[x] | 0xff000000u) == opaqueCorner) {
                const int r = qRed(corner);
                line[x] = qRgb(r > 0 ? r - 1 : 1, qGreen(corner), qBlue(corner));
            }
        }
    }
}

QPointF Polar(QPointF hub, double radius, double angle)
{
    const double a = angle * std::numbers::pi / 180;
    return {hub.x() + radius * std::sin(a), hub.y() - radius * std::cos(a)};
}

QRawFont LoadFont(const QString& path, double pixelSize)
{
    QRawFont font(path, pixelSize, QFont::PreferNoHinting);
    if (!font.isValid()) {
        std::fprintf(stderr, "dialgen: cannot load font %s (install its Debian package)\n", qPrintable(path));
        std::exit(2);
    }
    return font;
}

QPainterPath TextPath(const QRawFont& font, const QString& text, double tracking)
{
    QPainterPath path;
    const QList<quint32> glyphs = font.glyphIndexesForString(text);
    const QList<QPointF> advances = font.advancesForGlyphIndexes(glyphs, QRawFont::KernedAdvances);
    double x = 0;
    for (int i = 0; i < glyphs.size(); ++i) {
        path.addPath(font.pathForGlyph(glyphs[i]).translated(x, 0));
        x += advances[i].x() + tracking;
    }
    return path;
}

QPainterPath CentredAt(const QPainterPath& path, QPointF at)
{
    return path.translated(at - path.boundingRect().center());
}

QPainterPath Radial(const QPainterPath& path, QPointF hub, double radius, double angle, double xScale)
{
    const QPainterPath centred = CentredAt(path, {0, 0});
    QTransform t;
    t.translate(hub.x(), hub.y());
    t.rotate(angle);
    t.translate(0, -radius);
    t.scale(xScale, 1);
    return t.map(centred);
}

QPainterPath UprightInside(const QPainterPath& path, QPointF hub, double angle, double outerRadius)
{
    const QPolygonF outline = CentredAt(path, {0, 0}).toFillPolygon();
    auto farthest = [&](double r) {
        const QPointF at = Polar({0, 0}, r, angle);
        double best = 0;
        for (const QPointF& p : outline) best = std::max(best, std::hypot(p.x() + at.x(), p.y() + at.y()));
        return best;
    };
    double low = 0, high = outerRadius;
    for (int i = 0; i < 40; ++i) {
        const double mid = (low + high) / 2;
        (farthest(mid) > outerRadius ? high : low) = mid;
    }
    return CentredAt(path, Polar(hub, low, angle));
}

Lit Light(double nx, double ny, double nz, double shininess)
{
    const double ln = std::hypot(nx, ny, nz);
    nx /= ln, ny /= ln, nz /= ln;
    constexpr double lx = -0.45, ly = -0.6, lz = 0.66;
    const double ll = std::hypot(lx, ly, lz);
    const double diffuse = std::max(0.0, (nx * lx + ny * ly + nz * lz) / ll);
    // Half vector between the light and a viewer straight in front.
    const double hx = lx / ll, hy = ly / ll, hz = lz / ll + 1;
    const double hl = std::hypot(hx, hy, hz);
    const double specular = std::pow(std::max(0.0, (nx * hx + ny * hy + nz * hz) / hl), shininess);
    return {diffuse, specular};
}

Lit LightRing(double dx, double dy, double slope, double shininess)
{
    const double r = std::max(1e-9, std::hypot(dx, dy));
    return Light(-slope * dx / r, -slope * dy / r, 1, shininess);
}

void StrokeCircle(QPainter& p, QPointF hub, double radius, const QColor& colour, double width)
{
    p.setPen(QPen(colour, width));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(hub, radius, radius);
}

QPainterPath Sector(QPointF hub, double r0, double r1, double angle, double halfWidth0, double halfWidth1)
{
    const double a = angle * std::numbers::pi / 180;
    const QPointF along(std::sin(a), -std::cos(a));
    const QPointF across(std::cos(a), std::sin(a));
    QPainterPath p;
    p.moveTo(hub + along * r0 - across * halfWidth0);
    p.lineTo(hub + along * r1 - across * halfWidth1);
    p.lineTo(hub + along * r1 + across * halfWidth1);
    p.lineTo(hub + along * r0 + across * halfWidth0);
    p.closeSubpath();
    return p;
}

}  // namespace dialgen
