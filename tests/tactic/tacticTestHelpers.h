#ifndef TACTICTESTHELPERS_H
#define TACTICTESTHELPERS_H

#include <QApplication>
#include <QGraphicsItem>
#include <QGraphicsView>
#include <QMouseEvent>
#include <QString>
#include <QWidget>

#include "kespTestSupport.h"

// A screenshot of the widget for looking at (see kespShotPath).
inline QString tacticSaveShot(QWidget* widget, const QString& name)
{
    const QString path = kespShotPath(name);
    widget->grab().save(path);
    return path;
}

// Mouse events on a graphics view's viewport at scene points, with the
// buttons held as a real mouse reports them (QTest's move carries none).
inline void tacticMouse(QGraphicsView* view, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held,
                        const QPointF& scenePoint)
{
    const QPoint at = view->mapFromScene(scenePoint);
    QMouseEvent event(type, at, view->viewport()->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &event);
}

// A left-button drag of whatever lies under `from` to `to` (scene points).
inline void tacticDrag(QGraphicsView* view, const QPointF& from, const QPointF& to)
{
    tacticMouse(view, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, from);
    const int steps = 4;
    for (int i = 1; i <= steps; ++i)
        tacticMouse(view, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, from + (to - from) * i / steps);
    tacticMouse(view, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, to);
}

// The centre of an item in scene coordinates.
inline QPointF tacticCentre(const QGraphicsItem* item)
{
    return item->sceneBoundingRect().center();
}

#endif // TACTICTESTHELPERS_H
