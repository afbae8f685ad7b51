/*
 * Builds a window with a one-colour still frame, a drawing view laid over it and a tool bar at the
 * right, so that a test can work the bar and look at the result. The bar's signals set mode,
 * colour, line style and pen size on the view and ask it to undo or clear; the view reports its
 * stack size and mouse grabbing back to the bar. Check ok before sending events, and take the
 * picture with shot().
 */
#ifndef DRAWVIEWWIRING_H
#define DRAWVIEWWIRING_H

// A page as the video container builds it while drawing: the still frame,
// the drawing view over it and the tool bar beside them, wired together.

#include "kespCDrawMainControlBar.h"
#include "kespCFrameVideoOverlay.h"
#include "kespCQtAVGraphicsPaint.h"

#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <memory>

struct DrawPage
{
    explicit DrawPage(QSize frameSize = QSize(640, 360), QColor frameColor = QColor(128, 128, 128))
        : page(new QWidget())
    {
        page->resize(frameSize.width() + 80, frameSize.height());
        page->setWindowFlag(Qt::FramelessWindowHint);
        page->move(0, 0);
        area = new QWidget(page.get());
        area->setGeometry(0, 0, frameSize.width(), frameSize.height());
        QImage frame(frameSize, QImage::Format_RGB32);
        frame.fill(frameColor);
        // Created before the view because the later of two sibling widgets lies on top; swapped,
        // the frame would cover the drawing.
        overlay = new kespCFrameVideoOverlay(QPixmap::fromImage(frame), frameSize, area);
        view = new kespCQtAVGraphicsPaint(frameSize, area, false);
        bar = new kespCDrawMainControlBar(kespCDrawMainControlBar::FUNC_DRAWING,
                                          kespCDrawMainControlBar::LAYOUT_VERTICAL, page.get());
        // Fits the bar to its contents first, since the next line places it by its width: flush
        // right, at x = 720 - width for a 640-wide frame.
        bar->adjustSize();
        bar->move(page->width() - bar->width(), 0);

        QObject::connect(bar, &kespCDrawMainControlBar::graphicsModeSelection, view,
                         &kespCQtAVGraphicsPaint::setGraphicsMode);
        QObject::connect(bar, &kespCDrawMainControlBar::colorModeSelection, view,
                         &kespCQtAVGraphicsPaint::setGraphicsColor);
        QObject::connect(bar, &kespCDrawMainControlBar::lineStyleSelection, view,
                         &kespCQtAVGraphicsPaint::setGraphicsLineStyle);
        QObject::connect(bar, &kespCDrawMainControlBar::penSizeSelection, view,
                         &kespCQtAVGraphicsPaint::setGraphicsPenSize);
        QObject::connect(bar, &kespCDrawMainControlBar::undoDrawing_click, view, [this] { view->undoDrawing(false); });
        QObject::connect(bar, &kespCDrawMainControlBar::clearDrawing_click, view,
                         &kespCQtAVGraphicsPaint::clearImage);
        QObject::connect(view, &kespCQtAVGraphicsPaint::stackSizeChange, bar,
                         &kespCDrawMainControlBar::updateStackSize);
        QObject::connect(view, &kespCQtAVGraphicsPaint::triggerMouseGrabbing, bar,
                         &kespCDrawMainControlBar::enableMouseGrabbing);
        // The connections carry later changes, so the bar's present settings are copied once by
        // hand; otherwise the view could start out of step with the bar.
        view->setGraphicsColor(bar->getCurrentColor());
        view->setGraphicsLineStyle(bar->getCurrentLineStyle());
        view->setGraphicsPenSize(bar->getCurrentPenSize());
        view->setGraphicsMode(bar->getCurrentMode());
        page->show();
        ok = QTest::qWaitForWindowExposed(page.get());
    }

    // The frame with the drawing, as a snapshot grabs it.
    QImage shot() const { return area->grab(overlay->getFrameRect()).toImage(); }

    std::unique_ptr<QWidget> page;
    QWidget* area = nullptr;
    kespCFrameVideoOverlay* overlay = nullptr;
    kespCQtAVGraphicsPaint* view = nullptr;
    kespCDrawMainControlBar* bar = nullptr;
    bool ok = false;
};

#endif // DRAWVIEWWIRING_H
