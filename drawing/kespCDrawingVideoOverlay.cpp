/*
 * Builds a transparent label over the video that shows either a drawing's picture file or the
 * start of an animation. Both constructors follow the same order: fit the label into the parent,
 * scale the picture to that size, add the delete button if wanted, then show and raise. A click on
 * the button deletes nothing here; it emits a signal with the shown object, and the receiver does
 * the rest.
 */
#include "kespCDrawingVideoOverlay.h"

#include "kespCDrawingAnimation.h"
#include "kespCFrameVideoOverlay.h"
#include "kespCPushButton.h"
#include "kespIConstants.h"
#include "kespIDrawingObject.h"

#include <QBoxLayout>
#include <QFileInfo>
#include <QPixmap>

namespace {
// Below this label width the small delete button is used.
const int LARGE_OVERLAY_WIDTH = 1200;
} // namespace

kespCDrawingVideoOverlay::kespCDrawingVideoOverlay(kespIDrawingObject* drawing, QSize videoSize,
                                                   bool withDeleteButton, QWidget* parent)
    : QLabel(parent)
    , m_drawing(drawing)
{
    // Must come first: the picture is scaled to the label's size, and the button size is chosen
    // from its width.
    if (parent)
        scaleAndPositionOverlay(videoSize);
    // A drawing whose file is gone still gets its overlay and button, just without a picture, so
    // it can be deleted.
    if (m_drawing && QFileInfo::exists(m_drawing->getDrawingFile()))
        addDrawingPixmap();
    if (withDeleteButton)
        addDelBtn(false);
    finishConstruction();
}

kespCDrawingVideoOverlay::kespCDrawingVideoOverlay(kespCDrawingAnimation* animation, QSize videoSize,
                                                   bool withDeleteButton, QWidget* parent)
    : QLabel(parent)
    , m_animation(animation)
{
    if (parent)
        scaleAndPositionOverlay(videoSize);
    if (m_animation)
        addAnimationPixmap();
    // Without an animation there is nothing to delete.
    if (withDeleteButton && m_animation)
        addDelBtn(m_animation->isAnimation());
    finishConstruction();
}

kespCDrawingVideoOverlay::~kespCDrawingVideoOverlay() = default;

void kespCDrawingVideoOverlay::finishConstruction()
{
    // Queued connections look these pointer types up at run time, so they have to be registered
    // before a signal is delivered that way.
    qRegisterMetaType<kespIDrawingObject*>();
    qRegisterMetaType<kespCDrawingAnimation*>();
    setStyleSheet(QStringLiteral("QLabel{border-radius: 0px; background-color: transparent;}"));
    // A child added to a parent that is already visible stays hidden until it is shown, and
    // raising puts it above its siblings.
    show();
    raise();
}

void kespCDrawingVideoOverlay::scaleAndPositionOverlay(QSize videoSize)
{
    const QWidget* parent = parentWidget();
    const QRect r = kespCFrameVideoOverlay::letterbox(videoSize, parent ? parent->size() : QSize());
    setFixedSize(r.width(), r.height());
    move(r.x(), r.y());
}

void kespCDrawingVideoOverlay::addDrawingPixmap()
{
    if (!m_drawing)
        return;
    const QPixmap picture(m_drawing->getDrawingFile());
    // The label already has the proportions of the video, so stretching the picture to fill it
    // keeps the strokes over the right spots.
    setPixmap(picture.scaled(width(), height(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

void kespCDrawingVideoOverlay::addAnimationPixmap()
{
    if (!m_animation)
        return;
    // The -1 selects the animation's start. If the scene size is unusable the picture is null, and
    // the label stays empty.
    const QPixmap picture = m_animation->getAnimationPixmap(-1);
    setPixmap(picture.scaled(width(), height(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

void kespCDrawingVideoOverlay::addDelBtn(bool showAnimationLabel)
{
    // A width of 1199 still gets the first size; 1200 gets the second.
    const auto size = width() < LARGE_OVERLAY_WIDTH ? kespCPushButton::SIZE_020 : kespCPushButton::SIZE_025;
    m_deleteButton = new kespCPushButton(kespIIconFactory::DELETEICONORANGE, size, this);

    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    if (showAnimationLabel) {
        auto* label = new QLabel(tr(" Animation "), this);
        label->setStyleSheet(QStringLiteral("QLabel {font: 48px;color:") + kespORANGE
                             + QStringLiteral(";background-color:white;}"));
        label->setAlignment(Qt::AlignLeft);
        row->addWidget(label, 0, Qt::AlignLeft);
    }
    // The stretch takes the free width and pushes the button to the right edge; the one in the
    // column below keeps the row at the top.
    row->addStretch(0);
    row->addWidget(m_deleteButton, 0, Qt::AlignRight | Qt::AlignTop);

    auto* column = new QVBoxLayout();
    column->setContentsMargins(0, 0, 0, 0);
    column->addLayout(row);
    column->addStretch(0);
    setLayout(column);
    setContentsMargins(0, 0, 0, 0);

    connect(m_deleteButton, &QAbstractButton::clicked, this, &kespCDrawingVideoOverlay::on_delObject);
}

void kespCDrawingVideoOverlay::on_delObject()
{
    // Each constructor sets one of the two pointers, so at most one signal goes out.
    if (m_drawing)
        emit deleteDrawing_sig(m_drawing);
    else if (m_animation)
        emit sig_deleteAnimation(m_animation);
}
