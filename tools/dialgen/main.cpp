// Draws the four dial pictures the clock carries.
//   dialgen OUTDIR            writes Antique.bmp, Gem.bmp, Roman.bmp, Traditional.bmp
//                             and the same at twice the size, <name>@2x.dib
//   dialgen --preview OUTDIR  writes dial-<name>.png and dial-<name>-20.png with
//                             the hands at 10:08:37, as the clock shows them
#include "tools/dialgen/bmpfile.h"
#include "tools/dialgen/dials.h"
#include "tools/dialgen/facekit.h"
#include "tools/dialgen/palette.h"
#include "tools/dialgen/preview.h"

#include <QDir>
#include <QGuiApplication>
#include <QString>

#include <cstdio>

namespace {

using namespace dialgen;

constexpr QRgb kDesktopGrey = 0xff6e7781u;
constexpr int kSmallPercent = 20;

// The picture exactly as written to the file, so previews show what the
// clock will load (for the 8-bit dial: after the palette is applied).
struct Rendered {
    QImage pixels;
    std::vector<uint8_t> bmp;
};

Rendered Render(const DialEntry& entry)
{
    QImage face = entry.draw();
    CutCorners(face, entry.corner);
    if (entry.bits == 24) return {face, EncodeBmp24(face)};

    const IndexedPicture indexed = Quantise(face, entry.corner);
    QImage pixels(indexed.width, indexed.height, QImage::Format_RGB32);
    for (int y = 0; y < indexed.height; ++y)
        for (int x = 0; x < indexed.width; ++x)
            pixels.setPixel(x, y, indexed.palette[indexed.pixels[size_t(y) * size_t(indexed.width) + size_t(x)]]);
    return {pixels, EncodeBmp8(indexed)};
}

// Each dial at its own size, and at twice that for screens of two pixels
// per unit, the clock's smooth small sizes and everything between.
bool WriteDials(const QString& folder)
{
    for (int scale : {1, 2}) {
        SetPictureScale(scale);
        for (const DialEntry& entry : kDials) {
            const Rendered dial = Render(entry);
            const QString path = QDir(folder).filePath(QString(entry.name) + (scale == 1 ? ".bmp" : "@2x.dib"));
            if (!SaveBytes(path, dial.bmp)) {
                std::fprintf(stderr, "dialgen: cannot write %s\n", qPrintable(path));
                return false;
            }
            std::printf("%s: %dx%d, %d bits, %zu bytes\n", qPrintable(path), dial.pixels.width(),
                        dial.pixels.height(), entry.bits, dial.bmp.size());
        }
    }
    SetPictureScale(1);
    return true;
}

bool WritePreviews(const QString& folder)
{
    for (const DialEntry& entry : kDials) {
        const Rendered dial = Render(entry);
        const HandStyle style = HandStyleFor(entry.name);
        const QString stem = QDir(folder).filePath("dial-" + QString(entry.name).toLower());
        const QImage large = RenderClock(dial.pixels, style, 100, 10, 8, 37, kDesktopGrey);
        const QImage small = RenderClock(dial.pixels, style, kSmallPercent, 10, 8, 37, kDesktopGrey);
        if (!large.save(stem + ".png") || !small.save(stem + "-20.png")) {
            std::fprintf(stderr, "dialgen: cannot write %s.png\n", qPrintable(stem));
            return false;
        }
        std::printf("%s.png, %s-20.png\n", qPrintable(stem), qPrintable(stem));
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    // Fonts need a GUI application, but no display is needed or wanted.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    const QStringList args = app.arguments().mid(1);
    const bool preview = !args.isEmpty() && args.first() == "--preview";
    const QStringList rest = preview ? args.mid(1) : args;
    if (rest.size() != 1) {
        std::fprintf(stderr, "usage: dialgen [--preview] OUTDIR\n");
        return 1;
    }
    if (!QDir().mkpath(rest.first())) {
        std::fprintf(stderr, "dialgen: cannot create %s\n", qPrintable(rest.first()));
        return 1;
    }
    return (preview ? WritePreviews(rest.first()) : WriteDials(rest.first())) ? 0 : 1;
}
