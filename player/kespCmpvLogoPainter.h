#ifndef KESPCMPVLOGOPAINTER_H
#define KESPCMPVLOGOPAINTER_H

#include <QColor>
#include <QImage>
#include <QObject>
#include <QRectF>
#include <QSize>
#include <QString>

class QOpenGLWidget;

// Paints what the render widget shows instead of video: a background colour
// and a logo centred in the widget, placed in normalised coordinates
// (the widget spans -1 to 1 both ways).
class kespCmpvLogoPainter : public QObject
{
    Q_OBJECT
public:
    explicit kespCmpvLogoPainter(QObject* parent = nullptr);

    void setLogoUrl(const QString& url);
    void setLogoBackground(const QColor& color);
    void regenerateTexture();
    void resizeGL(int w, int h);
    void paintGL(QOpenGLWidget* widget);

    QRectF logoRect() const { return m_logoRect; }
    QString logoUrl() const { return m_logoUrl; }
    QColor background() const { return m_background; }
    const QImage& image() const { return m_image; }

signals:
    void logoSize(QSize size);

private:
    QRectF m_logoRect = QRectF(0, 0, 0, 0);
    QImage m_image;
    QString m_logoUrl;
    QColor m_background = QColor(0, 0, 0, 255);
};

#endif // KESPCMPVLOGOPAINTER_H
