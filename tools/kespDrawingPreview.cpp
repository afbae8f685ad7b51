// Opens a generated still in the drawing view with the drawing tool bar
// beside it, wired as the video container wires them, so that the whole
// drawing surface can be tried out and looked at without a video.
//
//   kesp_drawpreview                 interactive window
//   kesp_drawpreview --out DIR       draws sample shapes and writes pictures
//                                    of the window and of every open menu
//   --horizontal                     the horizontal bar instead

#include "kespCColorMenu.h"
#include "kespCDrawMainControlBar.h"
#include "kespCFrameVideoOverlay.h"
#include "kespCGenericMenu.h"
#include "kespCGenericMenuButton.h"
#include "kespCGenericMultiButton.h"
#include "kespCQtAVGraphicsPaint.h"
#include "kespCVideo.h"
#include "kespIPathConfig.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QGraphicsTextItem>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QTextCursor>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <functional>

namespace {
// Paints a court picture, shows it in a PreviewWindow and connects the tool bar's signals to the
// paint view lying over it. Interactive use then simply runs the event loop. With --out, main lets
// the window settle, drawSamples triggers menu entries of the bar and sends mouse events to the
// view, and finally each menu is opened and photographed. The sample positions are given in pixels
// of this frame size and depend on where makeFrame puts the players.
const QSize FRAME_SIZE(1280, 720);
// Goes both into the file name of the saved still and into setCurrentVideoInfos; the two have to
// agree for the still to be found.
const qint64 STILL_MS = 750;

// A handball court seen from the stands: floor, lines and some players.
QImage makeFrame()
{
    QImage frame(FRAME_SIZE, QImage::Format_RGB32);
    QPainter p(&frame);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient floor(0, 0, 0, FRAME_SIZE.height());
    floor.setColorAt(0, QColor(120, 150, 190));
    floor.setColorAt(1, QColor(60, 100, 160));
    p.fillRect(frame.rect(), floor);
    p.fillRect(QRect(0, 0, FRAME_SIZE.width(), 90), QColor(40, 40, 50));
    p.setPen(QPen(Qt::white, 5));
    p.drawLine(60, 140, 1220, 140);
    p.drawLine(60, 140, 20, 700);
    p.drawLine(1220, 140, 1260, 700);
    p.drawLine(640, 140, 640, 700);
    p.setBrush(Qt::NoBrush);
    // drawArc counts in sixteenths of a degree, counterclockwise from three o'clock. 0 to 90 is
    // the upper right quarter, and the arc on the other side runs from 90 to 180.
    p.drawArc(QRect(-260, 200, 700, 620), 0 * 16, 90 * 16);
    p.drawArc(QRect(840, 200, 700, 620), 90 * 16, 90 * 16);
    p.setPen(QPen(QColor(240, 200, 60), 4, Qt::DashLine));
    p.drawArc(QRect(-400, 120, 980, 820), 0 * 16, 90 * 16);
    // drawSamples aims at these points: its chain of circles starts on the three red players, and
    // the player move frames the last white one. Moving a player here means moving the drag there.
    const struct { int x, y; QColor c; } players[] = {
        {300, 420, QColor(220, 40, 40)}, {460, 330, QColor(220, 40, 40)}, {520, 520, QColor(220, 40, 40)},
        {760, 380, QColor(250, 250, 250)}, {880, 480, QColor(250, 250, 250)}, {980, 300, QColor(250, 250, 250)}};
    for (const auto& pl : players) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 70));
        // The shadow is painted before the body and head, so that they lie over it.
        p.drawEllipse(QPoint(pl.x, pl.y + 62), 22, 7);
        p.setBrush(pl.c);
        p.drawRoundedRect(QRect(pl.x - 14, pl.y - 20, 28, 60), 10, 10);
        p.setBrush(QColor(230, 190, 160));
        p.drawEllipse(QPoint(pl.x, pl.y - 32), 11, 11);
    }
    return frame;
}

// Qt keeps two button values apart: the one that caused the event, which is none for a move, and
// those held down afterwards, which the caller passes. A release therefore passes NoButton.
// sendEvent delivers at once, so the target has handled the event on return and the event can live
// on the stack.
void sendMouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButtons buttons)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, target->mapToGlobal(at), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// Press, a few moves, release: one drag as the user makes it.
void drag(QWidget* target, QPoint from, QPoint to)
{
    sendMouse(target, QEvent::MouseButtonPress, from, Qt::LeftButton);
    // Six equal steps, the last exactly on the end point: from x 100 to 160 the moves land on 110,
    // 120 and so on up to 160.
    for (int i = 1; i <= 6; ++i)
        sendMouse(target, QEvent::MouseMove, from + (to - from) * i / 6, Qt::LeftButton);
    sendMouse(target, QEvent::MouseButtonRelease, to, Qt::NoButton);
}

void click(QWidget* target, QPoint at)
{
    sendMouse(target, QEvent::MouseButtonPress, at, Qt::LeftButton);
    sendMouse(target, QEvent::MouseButtonRelease, at, Qt::NoButton);
}

// Follows the order Qt itself delivers: press, release, double click, release. The target
// therefore sees an ordinary click at the same point first.
void doubleClick(QWidget* target, QPoint at)
{
    click(target, at);
    sendMouse(target, QEvent::MouseButtonDblClick, at, Qt::LeftButton);
    sendMouse(target, QEvent::MouseButtonRelease, at, Qt::NoButton);
}

// Holds the page with the still and, beside it, the tool bar. The constructor builds in a fixed
// order: page and frame, then the still on disk, then the bar, a first layout, and last the
// overlay and view through startDrawing.
class PreviewWindow : public QWidget
{
public:
    PreviewWindow(bool horizontal)
    {
        setWindowTitle(QStringLiteral("kespOrbel Zeichnen"));
        setStyleSheet(QStringLiteral("PreviewWindow{background:black;}"));
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, Qt::black);
        setPalette(pal);
        // Qt holds back the resize event of a hidden window until it is shown. This matters
        // because resizeEvent calls layoutChildren, which uses m_page and m_bar, and neither
        // exists yet.
        resize(1400, 820);

        m_page = new QWidget(this);
        m_frame = makeFrame();
        // The player move cuts its pictures from the still the container
        // grabbed; give it that still under the name it looks for.
        const QString work = kespCStdTempFolderConfig::getInstance()->getPath();
        kespCStdTempFolderConfig::ensureFolder(work);
        m_video.setVideoFile(QDir::tempPath() + QStringLiteral("/kespPreview.mp4"));
        // The name is the video's file name, "_frame_" and the time, here
        // kespPreview.mp4_frame_750.jpg. It has to follow the file name given to m_video above.
        m_frame.save(work + QStringLiteral("/kespPreview.mp4_frame_") + QString::number(STILL_MS)
                         + QStringLiteral(".jpg"),
                     "JPEG", 95);

        m_bar = new kespCDrawMainControlBar(kespCDrawMainControlBar::FUNC_DRAWING,
                                            horizontal ? kespCDrawMainControlBar::LAYOUT_HORIZONTAL
                                                       : kespCDrawMainControlBar::LAYOUT_VERTICAL,
                                            this);
        // Gives the page its size before the overlay and view are created on it. They are still
        // null in this first pass; the resize event on showing the window scales them later.
        layoutChildren();
        startDrawing();
    }

    kespCQtAVGraphicsPaint* view() const { return m_view; }
    kespCDrawMainControlBar* bar() const { return m_bar; }

    // What the video container does on entering drawing mode.
    void startDrawing()
    {
        m_overlay = new kespCFrameVideoOverlay(QPixmap::fromImage(m_frame), FRAME_SIZE, m_page);
        m_view = new kespCQtAVGraphicsPaint(FRAME_SIZE, m_page, false);
        m_view->setCurrentVideoInfos(&m_video, STILL_MS);
        m_view->show();
        // Keeps the drawing view above the overlay that shows the still.
        m_view->raise();
        // The bar drives the view through signals, and the view reports its stack size and mouse
        // grabbing back to the bar.
        connect(m_bar, &kespCDrawMainControlBar::graphicsModeSelection, m_view,
                &kespCQtAVGraphicsPaint::setGraphicsMode);
        connect(m_bar, &kespCDrawMainControlBar::colorModeSelection, m_view, &kespCQtAVGraphicsPaint::setGraphicsColor);
        connect(m_bar, &kespCDrawMainControlBar::lineStyleSelection, m_view,
                &kespCQtAVGraphicsPaint::setGraphicsLineStyle);
        connect(m_bar, &kespCDrawMainControlBar::penSizeSelection, m_view, &kespCQtAVGraphicsPaint::setGraphicsPenSize);
        // undoDrawing takes an argument the signal does not supply, hence the lambda. With m_view
        // as context object the connection ends when the view is destroyed.
        connect(m_bar, &kespCDrawMainControlBar::undoDrawing_click, m_view, [this] { m_view->undoDrawing(false); });
        connect(m_bar, &kespCDrawMainControlBar::clearDrawing_click, m_view, &kespCQtAVGraphicsPaint::clearImage);
        connect(m_view, &kespCQtAVGraphicsPaint::stackSizeChange, m_bar, &kespCDrawMainControlBar::updateStackSize);
        connect(m_view, &kespCQtAVGraphicsPaint::triggerMouseGrabbing, m_bar,
                &kespCDrawMainControlBar::enableMouseGrabbing);
        // The signals only report later changes, so the bar's present colour, line style, pen size
        // and mode are handed over once by hand.
        m_view->setGraphicsColor(m_bar->getCurrentColor());
        m_view->setGraphicsLineStyle(m_bar->getCurrentLineStyle());
        m_view->setGraphicsPenSize(m_bar->getCurrentPenSize());
        m_view->setGraphicsMode(m_bar->getCurrentMode());
        m_bar->show();
        m_bar->raise();
    }

protected:
    void resizeEvent(QResizeEvent*) override { layoutChildren(); }

private:
    // Sizes the bar first, because the page gets what the bar leaves: with a 60 px wide vertical
    // bar in a 1400 px window the page is 1340 px wide. Runs from the constructor and again on
    // each resize.
    void layoutChildren()
    {
        // The bar stands beside the page, so that it covers none of the frame.
        m_bar->adjustSize();
        if (m_bar->getControlLayout() == kespCDrawMainControlBar::LAYOUT_VERTICAL) {
            m_page->setGeometry(0, 0, width() - m_bar->width(), height());
            // Centred, but never above the top edge: a 900 px bar in an 820 px window would start
            // at -40 and is put at 0.
            m_bar->move(width() - m_bar->width(), std::max(0, (height() - m_bar->height()) / 2));
        } else {
            m_page->setGeometry(0, m_bar->height(), width(), height() - m_bar->height());
            m_bar->move((width() - m_bar->width()) / 2, 0);
        }
        if (m_overlay)
            m_overlay->scaleAndPositionOverlay(FRAME_SIZE);
        if (m_view)
            m_view->scaleAndPositionImage();
        m_bar->raise();
    }

    QWidget* m_page = nullptr;
    QImage m_frame;
    // The view is given the address of this member, not an object of its own.
    kespCVideo m_video;
    // This and m_view stay null until startDrawing; layoutChildren tests for that.
    kespCFrameVideoOverlay* m_overlay = nullptr;
    kespCQtAVGraphicsPaint* m_view = nullptr;
    kespCDrawMainControlBar* m_bar = nullptr;
};

// Runs a nested event loop for the given time, so that pending paints, layouts and timers are
// dealt with before the caller goes on.
void settle(int ms = 150)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Grabs the whole screen, since a popup menu is a window of its own and would be missing from a
// grab of the preview window. Returns false without a screen or when the picture cannot be
// written.
bool saveScreen(const QString& file)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen && screen->grabWindow(0).save(file);
}

// Runs open (which blocks in a menu's exec), grabs the screen once the menu
// shows, then closes it.
void shootPopup(const QString& file, const std::function<void()>& open)
{
    // Has to be started before open(): that call does not return while the menu is up, and the
    // menu's own event loop is what fires the timer. Closing the popup then ends the exec and lets
    // open() return.
    QTimer::singleShot(400, [file] {
        if (!saveScreen(file))
            std::fprintf(stderr, "could not grab %s\n", qPrintable(file));
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    });
    open();
    // Gives the window time to repaint where the menu was before the next picture.
    settle();
}

// Draws one sample after another with the tools of the bar. Colour, line style, pen size and tool
// stay in force until changed, so the order of the steps matters.
void drawSamples(PreviewWindow& window)
{
    kespCQtAVGraphicsPaint* view = window.view();
    kespCDrawMainControlBar* bar = window.bar();
    // A scroll area receives its mouse input through the viewport, so the events go there and not
    // to the view.
    QWidget* vp = view->viewport();
    // Turns frame positions into view positions by the width alone. In a view 640 px wide s is
    // 0.5, and at(330, 430) becomes (165, 215).
    const double s = view->width() / double(FRAME_SIZE.width());
    auto at = [s](int x, int y) { return QPoint(int(x * s), int(y * s)); };

    // Index is the position in the colour menu, so reordering that menu changes the colours of the
    // samples. trigger() sends the same signal as a choice by mouse.
    auto chooseColor = [bar](int index) {
        QAction* action = bar->getColorMenu()->actions().at(index);
        action->trigger();
    };
    // Group is the id of a multi button, the same ids as in the table in main; entry is the
    // position in that button's menu.
    auto chooseTool = [bar](int group, int entry) {
        kespCGenericMultiButton* button = bar->getMultiButton(group);
        button->getMenu()->actions().at(entry)->trigger();
    };

    // Freehand in yellow.
    chooseColor(5);
    sendMouse(vp, QEvent::MouseButtonPress, at(150, 600), Qt::LeftButton);
    // A wave of 20 points, 12 px apart: i = 5 gives (210, 561) near the crest, and i = 20 ends at
    // (390, 586).
    for (int i = 1; i <= 20; ++i)
        sendMouse(vp, QEvent::MouseMove, at(150 + i * 12, 600 - int(40 * std::sin(i / 3.0))), Qt::LeftButton);
    sendMouse(vp, QEvent::MouseButtonRelease, at(390, 590), Qt::NoButton);

    // Arrow in red, a wavy arrow in white.
    chooseColor(2);
    chooseTool(20, 1);
    drag(vp, at(330, 430), at(520, 300));
    chooseColor(1);
    chooseTool(20, 3);
    drag(vp, at(540, 540), at(760, 420));

    // Curved arrow: end first, then the bend.
    chooseColor(0);
    chooseTool(20, 2);
    drag(vp, at(780, 620), at(1000, 330));
    drag(vp, at(940, 620), at(950, 560));

    // Rectangle (dashed, thin) and ellipse in blue.
    chooseColor(4);
    bar->getLineStyleMenu()->actions().at(1)->trigger();
    bar->getPenSizeMenu()->actions().at(0)->trigger();
    chooseTool(30, 1);
    drag(vp, at(820, 150), at(1150, 280));
    // Puts line style and pen size back, otherwise the ellipse and the shapes after it would be
    // dashed and thin as well.
    bar->getLineStyleMenu()->actions().at(0)->trigger();
    bar->getPenSizeMenu()->actions().at(1)->trigger();
    chooseTool(30, 0);
    drag(vp, at(420, 300), at(500, 370));

    // Polygon in green.
    chooseColor(3);
    chooseTool(30, 2);
    click(vp, at(120, 200));
    click(vp, at(300, 170));
    click(vp, at(340, 300));
    doubleClick(vp, at(160, 330));

    // Spot and highlight ring in yellow.
    chooseColor(5);
    chooseTool(40, 0);
    drag(vp, at(880, 430), at(960, 470));
    chooseTool(40, 2);
    drag(vp, at(980, 360), at(1080, 400));

    // A chain of three circles in red.
    chooseColor(2);
    chooseTool(60, 1);
    // Each drag starts on the reference point of a red player in makeFrame. The double click that
    // follows lies on free floor, away from all of them.
    drag(vp, at(300, 420), at(340, 440));
    drag(vp, at(460, 330), at(500, 350));
    drag(vp, at(520, 520), at(560, 540));
    doubleClick(vp, at(700, 700));

    // A name label and a text.
    chooseColor(1);
    chooseTool(50, 1);
    click(vp, at(760, 330));
    // The text is put straight into the open editor, without key events. If the click opened no
    // editor, the step is skipped.
    if (QGraphicsTextItem* editor = view->getTextEditor())
        editor->setPlainText(QStringLiteral("Müller"));
    chooseTool(50, 0);
    click(vp, at(420, 130));
    if (QGraphicsTextItem* editor = view->getTextEditor())
        editor->setPlainText(QStringLiteral("Abwehr 6:0"));
    // Committed by the next tool change.

    // The player move: the white player on the right steps forward.
    chooseTool(70, 0);
    // Spans x 960 to 1005 and y 250 to 345. The player at (980, 300) reaches from 966 to 994
    // across and from 257 at the head to 340 at the feet, so it fits inside.
    drag(vp, at(960, 250), at(1005, 345));
    settle();
}
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("out"), QStringLiteral("Write pictures into <dir> and quit."),
                      QStringLiteral("dir")});
    parser.addOption({QStringLiteral("horizontal"), QStringLiteral("Use the horizontal tool bar.")});
    parser.process(app);

    PreviewWindow window(parser.isSet(QStringLiteral("horizontal")));
    // The menu pictures show the whole screen, so the window is placed at its corner.
    window.move(0, 0);
    window.show();

    if (!parser.isSet(QStringLiteral("out")))
        return app.exec();

    const QString out = parser.value(QStringLiteral("out"));
    QDir().mkpath(out);
    // The view gets its final size through the events that follow show(). drawSamples computes its
    // scale from that size, so it must not start earlier.
    settle(300);
    window.grab().save(out + QStringLiteral("/view_empty.png"));
    drawSamples(window);
    // The freehand tool after the player move left the view moving items.
    window.grab().save(out + QStringLiteral("/view_shapes.png"));

    kespCDrawMainControlBar* bar = window.bar();
    // Sends the press alone. The menu opens inside this call and blocks it until shootPopup's
    // timer closes the popup.
    auto pressButton = [](QWidget* button) {
        sendMouse(button, QEvent::MouseButtonPress, QPoint(button->width() / 2, button->height() / 2),
                  Qt::LeftButton);
    };
    shootPopup(out + QStringLiteral("/menu_color.png"), [&] { pressButton(bar->getColorButton()); });
    shootPopup(out + QStringLiteral("/menu_linestyle.png"), [&] { pressButton(bar->getLineStyleButton()); });
    shootPopup(out + QStringLiteral("/menu_pensize.png"), [&] { pressButton(bar->getPenSizeButton()); });
    const struct { int id; const char* name; } tools[] = {{20, "lines"}, {30, "shapes"}, {40, "spots"},
                                                          {50, "text"},  {60, "chains"}, {70, "playermove"}};
    // These menus are opened by emitting the button's context menu signal directly, with no mouse
    // event involved.
    for (const auto& tool : tools) {
        kespCGenericMultiButton* button = bar->getMultiButton(tool.id);
        shootPopup(out + QStringLiteral("/menu_%1.png").arg(QLatin1String(tool.name)), [button] {
            emit button->customContextMenuRequested(QPoint(2, 2));
        });
    }
    saveScreen(out + QStringLiteral("/screen_final.png"));
    std::printf("pictures written to %s\n", qPrintable(out));
    return 0;
}
