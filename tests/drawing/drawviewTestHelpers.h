#ifndef DRAWVIEWTESTHELPERS_H
#define DRAWVIEWTESTHELPERS_H

// The drawing view in a page widget, and the gestures of a user: mouse
// events go through the window system layer, as they do on a screen, so
// moves carry the held button and a double-click arrives as Qt makes it.
#define QTEST_QPA_MOUSE_HANDLING

#include "kespCQtAVGraphicsPaint.h"
#include "kespIAnimationObject.h"

#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QLoggingCategory>
#include <QPoint>
#include <QWidget>
#include <QtTest>

#include <memory>

// The items trace every geometry step to the debug output.
inline void drawviewQuietItems()
{
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
}

struct DrawSurface
{
    explicit DrawSurface(QSize frame = QSize(640, 360), QSize pageSize = QSize(640, 360))
        : page(new QWidget())
    {
        page->resize(pageSize);
        page->setWindowFlag(Qt::FramelessWindowHint);
        page->move(0, 0);
        view = new kespCQtAVGraphicsPaint(frame, page.get(), false);
        page->show();
        ok = QTest::qWaitForWindowExposed(page.get());
    }

    QWidget* vp() const { return view->viewport(); }
    QGraphicsScene* scene() const { return view->scene(); }
    kespIAnimationObject* top() const { return view->undoStack().isEmpty() ? nullptr : view->undoStack().last(); }
    int topType() const { return top() ? int(top()->getType()) : -1; }

    void press(QPoint p) { QTest::mousePress(vp(), Qt::LeftButton, Qt::NoModifier, p); }
    void move(QPoint p) { QTest::mouseMove(vp(), p); }
    void release(QPoint p) { QTest::mouseRelease(vp(), Qt::LeftButton, Qt::NoModifier, p); }
    void click(QPoint p) { QTest::mouseClick(vp(), Qt::LeftButton, Qt::NoModifier, p); }
    void doubleClick(QPoint p) { QTest::mouseDClick(vp(), Qt::LeftButton, Qt::NoModifier, p); }
    // Press, three moves along the way, release.
    void drag(QPoint from, QPoint to)
    {
        press(from);
        for (int i = 1; i <= 3; ++i)
            move(from + (to - from) * i / 3);
        release(to);
    }

    std::unique_ptr<QWidget> page;
    kespCQtAVGraphicsPaint* view = nullptr;
    bool ok = false;
};

#endif // DRAWVIEWTESTHELPERS_H
