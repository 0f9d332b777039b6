#pragma once

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QRawFont>
#include <QString>

#include <cstdint>
#include <functional>

// Drawing helpers shared by the four dials. Angles are in degrees, clockwise
// from twelve o'clock, as on a clock face; distances are pixels from the hub.
namespace dialgen {

struct Rgb {
    double r = 0, g = 0, b = 0;
};

Rgb operator+(Rgb a, Rgb b);
Rgb operator*(Rgb a, double k);
Rgb Mix(Rgb a, Rgb b, double t);
QColor ToColour(Rgb c, double alpha = 1.0);
QRgb ToRgb(Rgb c);

double Clamp01(double v);
double SmoothStep(double edge0, double edge1, double v);

// Deterministic value noise: the pictures must come out the same on every run.
class Noise {
public:
    explicit Noise(uint32_t seed) : seed_(seed) {}
    double At(double x, double y) const;                     // 0..1
    double Fractal(double x, double y, int octaves) const;   // about 0..1
    double Ridged(double x, double y, int octaves) const;    // 0 on the ridge lines
    double Hash(int x, int y) const;                          // 0..1

private:
    uint32_t seed_;
};

// The dial's pixel grid and its hub: the program turns the hands about the
// centre of pixel (width / 2, height / 2), so everything on the face is
// centred there too.
struct Frame {
    int width;
    int height;
    double HubX() const { return width / 2 + 0.5; }
    double HubY() const { return height / 2 + 0.5; }
    QPointF Hub() const { return {HubX(), HubY()}; }
    // The window is cut to the ellipse inscribed in (1, 1)-(w - 1, h - 1);
    // these are its half-axes measured from the hub, so a bezel drawn within
    // them is never clipped.
    double OuterRx() const { return (width - 2) / 2.0 - (HubX() - width / 2.0); }
    double OuterRy() const { return (height - 2) / 2.0 - (HubY() - height / 2.0); }
    double OuterRadius() const { return OuterRx() < OuterRy() ? OuterRx() : OuterRy(); }
};

// Pixels per unit of the drawings: 1 for the pictures the clock has always
// carried, 2 for the same dials at twice the size. Every distance in the
// dials' code stays in units.
void SetPictureScale(int scale);
int PictureScale();

// Fills the whole picture from a shader taking the offset from the hub;
// samples are averaged so the edges of the rings are smooth.
using Shader = std::function<Rgb(double dx, double dy)>;
QImage Shade(const Frame& frame, const Shader& shader, int samples = 3);

// Everything outside the ellipse inscribed in the picture becomes the corner
// colour with a hard edge; inside, the corner colour is nudged away so that
// no face pixel turns transparent.
void CutCorners(QImage& picture, QRgb corner);

QPointF Polar(QPointF hub, double radius, double angle);

// Loads a font from its file so the choice of font never depends on what
// fontconfig would pick; exits with a message when the file is missing.
QRawFont LoadFont(const QString& path, double pixelSize);

// The outline of a line of text, its baseline at y = 0, starting at x = 0.
QPainterPath TextPath(const QRawFont& font, const QString& text, double tracking = 0);

// The ink of path centred on a point.
QPainterPath CentredAt(const QPainterPath& path, QPointF at);

// The ink turned so that its top points away from the hub, centred at radius.
QPainterPath Radial(const QPainterPath& path, QPointF hub, double radius, double angle, double xScale = 1);

// Upright ink pushed outward along angle until its farthest point touches
// outerRadius, so numerals of every width line up on one outer circle.
QPainterPath UprightInside(const QPainterPath& path, QPointF hub, double angle, double outerRadius);

// Diffuse and specular light on a surface with the given normal, lit from
// the upper left as a clock on a wall by a window.
struct Lit {
    double diffuse;
    double specular;
};
Lit Light(double nx, double ny, double nz, double shininess);

// Light on a turned ring whose height changes by slope per pixel outward.
Lit LightRing(double dx, double dy, double slope, double shininess);

// A circle about the hub stroked with a pen of the given width.
void StrokeCircle(QPainter& p, QPointF hub, double radius, const QColor& colour, double width);

// A quadrilateral spanning radii r0..r1 and half-angles, used for marks.
QPainterPath Sector(QPointF hub, double r0, double r1, double angle, double halfWidth0, double halfWidth1);

}  // namespace dialgen
