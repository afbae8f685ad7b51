#ifndef KESPPICTUREPAINTERS_H
#define KESPPICTUREPAINTERS_H

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QString>

#include <functional>
#include <vector>

// One picture of the resource bundle: its path inside the bundle
// ("Resources/kespIcons/kespPlay.png") and how to draw it.
struct kespPicture
{
    QString path;
    std::function<QImage()> draw;
};

// The shared colours of the application's look.
namespace kespPalette {
inline const QColor darkBlue(61, 90, 139);
inline const QColor blue(97, 128, 181);
inline const QColor lightBlue(135, 167, 224);
inline const QColor darkGrey(89, 89, 89);
inline const QColor grey(127, 127, 127);
inline const QColor lightGrey(200, 200, 200);
inline const QColor lightLightGrey(230, 230, 230);
inline const QColor orange(248, 177, 51);
}

// Every picture, in the order of the bundle.
std::vector<kespPicture> kespAllPictures();
void kespAddCourtPictures(std::vector<kespPicture>& pictures);

// A transparent square canvas of side px, painted on in a 100 x 100 unit box.
QImage kespCanvas(int px);
void kespBeginUnits(QPainter& p, const QImage& image, qreal units = 100.0);

// The bold sans font the pictures letter with (DejaVu Sans Bold where
// installed, so that the pictures look alike on every build machine).
QFont kespPictureFont(qreal pixelSize, bool bold = true);

#endif // KESPPICTUREPAINTERS_H
