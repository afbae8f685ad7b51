#include "kespCGraphicsSnakeLine.h"

#include <QPainter>
#include <QtMath>

namespace {
// The wave starts after a straight stroke of this length at the end point.
const int STRAIGHT_STEPS = 17;
const double AMPLITUDE = 5.0;
const double WAVE_STRETCH = 5.0;
// Far longer than the diagonal of any scene.
const int MAX_WAVE_LENGTH = 65536;
} // namespace

kespCGraphicsSnakeLine::kespCGraphicsSnakeLine(QGraphicsItem* parent)
    : QGraphicsLineItem(parent)
{
}

kespCGraphicsSnakeLine::~kespCGraphicsSnakeLine() = default;

void kespCGraphicsSnakeLine::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    Q_UNUSED(option)
    Q_UNUSED(widget)
    const QLineF l = line();
    const double length = l.length();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(pen());
    const bool solid = pen().style() == Qt::SolidLine;

    if (!(length >= STRAIGHT_STEPS + 1))
        return;
    // Beyond any picture only the part next to the end point is drawn.
    const int steps = length < MAX_WAVE_LENGTH ? static_cast<int>(length) : MAX_WAVE_LENGTH;

    const double dx = l.x2() - l.x1();
    const double dy = l.y2() - l.y1();
    const double a = std::acos(dx / length);
    const double angle = dy > 0 ? a : 6.28318530718 - a;
    const QPointF u(std::cos(angle), std::sin(angle));
    const QPointF n(std::sin(angle), -std::cos(angle));

    const QPointF end = l.p2();
    QPointF previous = end;
    int h = 0;
    for (int t = STRAIGHT_STEPS; t < steps; ++t) {
        const double w = AMPLITUDE * std::sin(t / WAVE_STRETCH);
        const QPointF p = end - t * u + w * n;
        if (h <= 4)
            painter->drawLine(previous, p);
        if (!solid)
            h = h > 8 ? 0 : h + 1;
        previous = p;
    }
}
