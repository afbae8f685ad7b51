// Renders every picture of the resource bundle into one contact sheet, to
// judge the set by eye: each icon at the push-button sizes 77, 48, 29 and
// 19 px, normal and pressed side by side, on the light grey of the tool
// bars; courts and balls below.
//
//   kesp_contactsheet <out.png> [filter]
// Only pictures whose path contains the filter text are shown.

#include "kespResources.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>

namespace {

// Lists the icon and court folders of the resource bundle, works out the sheet size from the
// counts, then paints the sheet band by band and saves it. The size is fixed before any painting,
// so the cell constants in main serve twice: once for the height and once for the positions. A
// change to one band's layout must go into both. picturesUnder supplies the sorted file lists, and
// drawScaled and label do the painting through the one painter main opens on the image.
const QColor sheet(245, 245, 245);
const QColor barGrey(200, 200, 200);
const QColor ink(61, 90, 139);

QStringList picturesUnder(const QString& dir, const QString& filter, bool recursive)
{
    QStringList files;
    QDirIterator it(dir, QDir::Files, recursive ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
    while (it.hasNext()) {
        const QString f = it.next();
        if (filter.isEmpty() || f.contains(filter, Qt::CaseInsensitive))
            files << f;
    }
    // QDirIterator promises no order; sorting keeps each picture in the same place from run to
    // run.
    files.sort();
    return files;
}

void label(QPainter& p, const QRect& r, const QString& text, int px = 11)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(px);
    p.setFont(font);
    p.setPen(QColor(40, 40, 40));
    p.drawText(r, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text);
}

// Fits the picture into the box without distortion and centres what is left over. A 1280 x 720
// court in a 590 x 338 box becomes 590 x 331 and moves down by 3 px.
void drawScaled(QPainter& p, const QImage& img, const QRect& box)
{
    const QImage scaled = img.scaled(box.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    p.drawImage(box.x() + (box.width() - scaled.width()) / 2, box.y() + (box.height() - scaled.height()) / 2, scaled);
}

} // namespace

int main(int argc, char* argv[])
{
    // The platform plugin is chosen while QGuiApplication is constructed, so the variable has to
    // be set before that. A value from the caller wins over "offscreen".
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: kesp_contactsheet <out.png> [filter]\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    const QString filter = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    kespInitResources();

    const QStringList icons = picturesUnder(QStringLiteral(":/Resources/kespIcons"), filter, false);
    const QStringList courts = picturesUnder(QStringLiteral(":/Resources/kespCourts"), filter, false);

    const int cellW = 300, cellH = 118, columns = 6;
    // Rounds up to whole rows: 13 icons give (13 + 5) / 6 = 3, none give 0.
    const int iconRows = (icons.size() + columns - 1) / columns;
    int courtRows = 0;
    QStringList fields, balls;
    for (const QString& c : courts)
        (c.contains(QLatin1String("kespBall_")) ? balls : fields) << c;
    const int courtW = 600, courtH = 338 + 24;
    const int courtCols = 3;
    courtRows = (fields.size() + courtCols - 1) / courtCols;
    const int ballsH = balls.isEmpty() ? 0 : 170;
    const int width = std::max(columns * cellW, courtCols * courtW) + 20;
    // 13 icons, 4 courts and 2 balls need 20 + 3 * 118 + 20 + 2 * 362 + 170 + 20 = 1308 px.
    const int height = 20 + iconRows * cellH + 20 + courtRows * courtH + ballsH + 20;

    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels until it is filled.
    image.fill(sheet);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    const QString pressedDir = QStringLiteral(":/Resources/kespIcons/pressed/");
    for (int i = 0; i < icons.size(); ++i) {
        const QString& file = icons[i];
        const QString name = QFileInfo(file).fileName();
        const QRect cell(10 + (i % columns) * cellW, 20 + (i / columns) * cellH, cellW - 6, cellH - 6);
        p.fillRect(cell, barGrey);
        const QImage normal(file);
        // The pressed picture is found by the same file name in the pressed folder; a missing one
        // loads as a null image.
        const QImage pressed(pressedDir + name);
        int x = cell.x() + 4;
        const int base = cell.y() + 82;
        // All sizes stand on the common line base. x moves on even when the normal picture is
        // null, so the pressed one starts 198 px into each cell and ends at 275 of 294.
        for (int side : {77, 48, 29, 19}) {
            if (!normal.isNull())
                drawScaled(p, normal, QRect(x, base - side, side, side));
            x += side + 4;
        }
        if (!pressed.isNull()) {
            p.fillRect(QRect(x, base - 77, 1, 77), QColor(150, 150, 150));
            x += 5;
            drawScaled(p, pressed, QRect(x, base - 77, 77, 77));
        } else if (name != QLatin1String("pressed")) {
            label(p, QRect(x, base - 50, 80, 30), QStringLiteral("(no pressed)"), 10);
        }
        label(p, QRect(cell.x(), base + 2, cell.width(), 30),
              name + (normal.isNull() ? QStringLiteral("  [NULL]") : QString()));
    }

    // Repeats the first three terms of the height sum above.
    int y = 20 + iconRows * cellH + 20;
    for (int i = 0; i < fields.size(); ++i) {
        const QRect box(10 + (i % courtCols) * courtW, y + (i / courtCols) * courtH, courtW - 10, 338);
        p.fillRect(box, Qt::black);
        drawScaled(p, QImage(fields[i]), box);
        const QImage img(fields[i]);
        // The caption uses the 24 px that courtH adds to the 338 px box.
        label(p, QRect(box.x(), box.bottom() + 3, box.width(), 20),
              QFileInfo(fields[i]).fileName() + QStringLiteral("  %1 x %2").arg(img.width()).arg(img.height()), 12);
    }
    y += courtRows * courtH;
    for (int i = 0; i < balls.size(); ++i) {
        const QRect box(10 + i * 200, y, 128, 128);
        p.fillRect(box.adjusted(-4, -4, 4, 4), QColor(135, 167, 224));
        drawScaled(p, QImage(balls[i]), box);
        const QRect small(box.right() + 10, box.bottom() - 25, 25, 25);
        drawScaled(p, QImage(balls[i]), small);
        label(p, QRect(box.x() - 10, box.bottom() + 6, 190, 20), QFileInfo(balls[i]).fileName());
    }
    p.end();
    // The suffix of the output path selects the picture format; an unknown suffix fails here.
    if (!image.save(out)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(out));
        return 1;
    }
    std::printf("%d icons, %d courts, %d balls -> %s\n", int(icons.size()), int(fields.size()), int(balls.size()),
                qPrintable(out));
    return 0;
}
