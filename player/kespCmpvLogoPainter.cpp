/*
 * Loads a logo and fits and paints it in a widget. Loading stores the image, resizeGL turns its
 * size into a rectangle, and paintGL draws from that stored rectangle. A new image therefore needs
 * another resizeGL call, or it is drawn with the old one's proportions.
 */
#include "kespCmpvLogoPainter.h"

#include <QOpenGLWidget>
#include <QPainter>
#include <QTransform>

kespCmpvLogoPainter::kespCmpvLogoPainter(QObject* parent) : QObject(parent)
{
    setLogoUrl(QString());
    setLogoBackground(QColor(0, 0, 0, 255));
}

void kespCmpvLogoPainter::setLogoUrl(const QString& url)
{
    m_logoUrl = url.isEmpty() ? QStringLiteral(":/images/bitmaps/blank-screen.png") : url;
    regenerateTexture();
}

void kespCmpvLogoPainter::regenerateTexture()
{
    m_image = QImage();
    // A failed load leaves a null image: logoSize carries 0x0 and paintGL stops after the
    // background.
    m_image.load(m_logoUrl);
    emit logoSize(m_image.size());
}

void kespCmpvLogoPainter::setLogoBackground(const QColor& color)
{
    m_background = color.isValid() ? color : QColor(0, 0, 0, 255);
}

void kespCmpvLogoPainter::resizeGL(int w, int h)
{
    // Avoids dividing by zero below; the previous rectangle stays.
    if (w <= 0 || h <= 0)
        return;
    const int iw = m_image.width();
    const int ih = m_image.height();
    QTransform t;
    t.scale(2.0 / w, 2.0 / h);
    // Half a pixel when the parities differ, so a centred picture lands on
    // whole pixels.
    t.translate((w % 2) != (iw % 2) ? 0.5 : 0.0, (h % 2) != (ih % 2) ? 0.5 : 0.0);
    const QRectF image(-iw / 2.0, -ih / 2.0, iw, ih);
    m_logoRect = t.mapRect(image);
    // Shrinks only, keeping proportions: 800x300 in a 400x200 widget gives 4x3, then 2.67x2 here,
    // then 2x1.5 by width.
    if (m_logoRect.height() > 2) {
        t.reset();
        t.scale(2 / m_logoRect.height(), 2 / m_logoRect.height());
        m_logoRect = t.mapRect(m_logoRect);
    }
    if (m_logoRect.width() > 2) {
        t.reset();
        t.scale(2 / m_logoRect.width(), 2 / m_logoRect.width());
        m_logoRect = t.mapRect(m_logoRect);
    }
}

void kespCmpvLogoPainter::paintGL(QOpenGLWidget* widget)
{
    QPainter painter(widget);
    const int ratio = qMax(1, widget->devicePixelRatio());
    painter.setWindow(QRect(-1, -1, 2 * ratio, 2 * ratio));
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.fillRect(painter.window(), QBrush(m_background));
    if (m_image.isNull())
        return;
    const QRectF r = m_logoRect;
    // Halves the rectangle about its own centre, so 2x1.5 is drawn as 1x0.75.
    painter.drawImage(QRectF(r.x() + r.width() / 4, r.y() + r.height() / 4, r.width() / 2, r.height() / 2), m_image,
                      QRectF(0, 0, m_image.width(), m_image.height()));
}
