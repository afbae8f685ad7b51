#ifndef DRAWITEMSTESTHELPERS_H
#define DRAWITEMSTESTHELPERS_H

// Small helpers shared by the drawing-item tests: painting a scene or an
// item into a picture, looking at regions of it, and comparing XML forms.

#include "kespCXmlDepthGuard.h"

#include <QDomDocument>
#include <QDomElement>
#include <QGraphicsScene>
#include <QImage>
#include <QLineF>
#include <QList>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPen>
#include <QPainter>
#include <QStringList>

#include <algorithm>
#include <cstdlib>

inline int drawitemsColorDistance(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

inline QImage drawitemsCanvas(const QSize& size, const QColor& background)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(background);
    return image;
}

// The scene painted 1:1 into a picture of its own size.
inline QImage drawitemsRenderScene(QGraphicsScene& scene, const QColor& background)
{
    const QRectF rect = scene.sceneRect();
    QImage image = drawitemsCanvas(rect.size().toSize(), background);
    QPainter painter(&image);
    scene.render(&painter, QRectF(QPointF(0, 0), rect.size()), rect);
    painter.end();
    return image;
}

// Number of pixels in the rectangle (clipped to the picture) that differ
// from the colour by more than the tolerance.
inline int drawitemsCountDiffering(const QImage& image, const QRect& rect, const QColor& colour, int tolerance = 24)
{
    const QRect r = rect.intersected(image.rect());
    int count = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (drawitemsColorDistance(image.pixel(x, y), colour.rgb()) > tolerance)
                ++count;
    return count;
}

// Number of pixels in the rectangle within the tolerance of the colour.
inline int drawitemsCountNear(const QImage& image, const QRect& rect, const QColor& colour, int tolerance = 40)
{
    const QRect r = rect.intersected(image.rect());
    int count = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (drawitemsColorDistance(image.pixel(x, y), colour.rgb()) <= tolerance)
                ++count;
    return count;
}

inline int drawitemsBrightness(QRgb c)
{
    return qRed(c) + qGreen(c) + qBlue(c);
}

// A square of side 2r+1 around a point.
inline QRect drawitemsAround(const QPointF& p, int r)
{
    return QRect(int(p.x()) - r, int(p.y()) - r, 2 * r + 1, 2 * r + 1);
}

// An element in a form that does not depend on attribute or child order
// (the key-frame lists come in hash order): attributes sorted, children
// sorted by their own canonical text.
inline QString drawitemsCanonical(const QDomElement& element)
{
    QStringList attributes;
    const QDomNamedNodeMap map = element.attributes();
    for (int i = 0; i < map.count(); ++i) {
        const QDomAttr attr = map.item(i).toAttr();
        attributes << attr.name() + QLatin1Char('=') + attr.value();
    }
    attributes.sort();
    QStringList children;
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        children << drawitemsCanonical(child);
    children.sort();
    return QLatin1Char('<') + element.tagName() + QLatin1Char(' ') + attributes.join(QLatin1Char(' ')) +
           QLatin1Char('>') + children.join(QString()) + QStringLiteral("</") + element.tagName() + QLatin1Char('>');
}

// An element parsed from text, as a reader gets it out of a document.
inline QDomElement drawitemsParse(const QString& xml, QDomDocument& document)
{
    kespCXmlDepthGuard::setContent(document, xml.toUtf8());
    return document.documentElement();
}

inline QDomElement drawitemsReparse(const QDomElement& element, QDomDocument& document)
{
    QDomDocument source;
    source.appendChild(source.importNode(element, true));
    return drawitemsParse(source.toString(), document);
}

// A paint device that keeps the single lines painted on it, in order, so
// that tests can follow a stroke segment by segment, and the pen of every
// shape (path, polygon, ellipse, arc) painted on it.
class drawitemsLineRecorder : public QPaintDevice
{
public:
    drawitemsLineRecorder() : m_engine(this) {}
    QPaintEngine* paintEngine() const override { return const_cast<Engine*>(&m_engine); }
    QList<QLineF> lines;
    QList<QPen> shapePens;

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
        case PdmHeight:
            return 1000;
        case PdmWidthMM:
        case PdmHeightMM:
            return 264;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        default:
            return QPaintDevice::metric(metric);
        }
    }

private:
    class Engine : public QPaintEngine
    {
    public:
        explicit Engine(drawitemsLineRecorder* device) : QPaintEngine(AllFeatures), m_device(device) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState& state) override
        {
            if (state.state() & DirtyPen)
                m_pen = state.pen();
        }
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawPath(const QPainterPath&) override { m_device->shapePens << m_pen; }
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override { m_device->shapePens << m_pen; }
        void drawEllipse(const QRectF&) override { m_device->shapePens << m_pen; }
        void drawLines(const QLineF* lines, int count) override
        {
            for (int i = 0; i < count; ++i)
                m_device->lines << lines[i];
        }
        void drawLines(const QLine* lines, int count) override
        {
            for (int i = 0; i < count; ++i)
                m_device->lines << QLineF(lines[i]);
        }
        Type type() const override { return User; }

    private:
        drawitemsLineRecorder* m_device;
        QPen m_pen;
    };
    Engine m_engine;
};

#endif // DRAWITEMSTESTHELPERS_H
