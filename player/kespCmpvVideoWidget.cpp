#include "kespCmpvVideoWidget.h"

#include "kespCVideoPlayerStateModel.h"
#include "kespCmpvCore.h"

#include <QDir>
#include <QLabel>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWindow>

kespCmpvVideoWidget::kespCmpvVideoWidget(kespCVideoPlayerStateModel* model, QWidget* parent, bool mirror)
    : QWidget(parent), m_model(model), m_mirror(mirror)
{
    setFocusPolicy(Qt::StrongFocus);
    init();
}

kespCmpvVideoWidget::~kespCmpvVideoWidget() = default;

void kespCmpvVideoWidget::init()
{
    m_stillPage = new QLabel(this);
    m_stack = new QStackedWidget(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->setObjectName(QStringLiteral("stackWidget"));
    m_stack->insertWidget(1, m_stillPage);
    auto* layout = new QVBoxLayout();
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack, 1);
    setLayout(layout);
    m_stack->setCurrentIndex(0);
}

void kespCmpvVideoWidget::setMpvWidgetInterface(kespCmpvWidgetInterface* widget)
{
    if (!widget)
        return;
    m_mpvWidget = widget;
    m_stack->insertWidget(0, widget->self());
    m_stack->setCurrentIndex(0);
    connect(widget->self(), SIGNAL(sig_deleteAnimation(kespCDrawingAnimation*)), this,
            SLOT(on_deleteAnimation(kespCDrawingAnimation*)));
    m_screenWindow = nullptr;
    connectScreenChange();
}

bool kespCmpvVideoWidget::clearMpvWidgetInterface()
{
    if (m_mpvWidget) {
        QWidget* w = m_mpvWidget->self();
        m_stack->removeWidget(w);
        disconnect(w, nullptr, this, nullptr);
        if (m_screenWindow)
            disconnect(m_screenWindow, nullptr, w, nullptr);
    }
    m_screenWindow = nullptr;
    m_mpvWidget = nullptr;
    return true;
}

void kespCmpvVideoWidget::connectScreenChange()
{
    // The window exists as a native window only once it has been shown; the
    // show event tries again, so that a move between screens of another
    // pixel ratio always resizes the framebuffer.
    if (!m_mpvWidget)
        return;
    QWindow* handle = window()->windowHandle();
    if (!handle || handle == m_screenWindow)
        return;
    if (m_screenWindow)
        disconnect(m_screenWindow, nullptr, m_mpvWidget->self(), nullptr);
    m_screenWindow = handle;
    connect(handle, SIGNAL(screenChanged(QScreen*)), m_mpvWidget->self(), SLOT(on_screenChanged()));
}

void kespCmpvVideoWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    connectScreenChange();
}

void kespCmpvVideoWidget::clearDrawingOverlay()
{
    clearFrameOverlay();
    if (m_stack->currentIndex() == 1)
        m_stack->setCurrentIndex(0);
}

void kespCmpvVideoWidget::clearFrameOverlay()
{
    removeGrabbedFrames();
}

bool kespCmpvVideoWidget::isDrawingOverlay() const
{
    return false;
}

void kespCmpvVideoWidget::removeGrabbedFrames()
{
    for (const QString& file : qAsConst(m_grabbedFrames))
        QDir().remove(file);
    m_grabbedFrames.clear();
}

QPixmap kespCmpvVideoWidget::getSnapShot()
{
    return m_stack->grab();
}

void kespCmpvVideoWidget::showKespLogo(bool yes)
{
    m_stack->setCurrentIndex(yes ? 0 : 1);
}

void kespCmpvVideoWidget::showAnimationPic(kespCDrawingAnimation* animation, bool yes)
{
    Q_UNUSED(yes)
    if (!m_mpvWidget)
        return;
    m_mpvWidget->setAnimation(m_stack->currentIndex() == 0 ? animation : nullptr);
}

void kespCmpvVideoWidget::on_deleteAnimation(kespCDrawingAnimation* animation)
{
    removeGrabbedFrames();
    emit sig_deleteAnimation(animation);
}

qint64 kespCmpvVideoWidget::enablePainting(qint64 time)
{
    Q_UNUSED(time)
    m_drawingTime = m_model ? m_model->getAccuratePlaybackTime() : 0;
    m_painting = true;
    return m_drawingTime;
}

void kespCmpvVideoWidget::disablePainting()
{
    if (m_model)
        m_model->setAnimationRecording(false);
    m_painting = false;
    clearFrameOverlay();
    m_stack->setCurrentIndex(0);
}

void kespCmpvVideoWidget::setTactics(bool on)
{
    Q_UNUSED(on)
}

QPixmap kespCmpvVideoWidget::getDrawing()
{
    return QPixmap();
}
