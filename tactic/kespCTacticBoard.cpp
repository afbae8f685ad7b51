#include "kespCTacticBoard.h"

#include "kespCTacticScene.h"
#include "kespCTacticSetting.h"

#include <QPainter>
#include <QWheelEvent>

kespCTacticBoard::kespCTacticBoard(QWidget* parent)
    : QGraphicsView(parent)
    , m_scene(nullptr)
    , m_sport(kespIConstants::HANDBALL)
{
    // Visible with its parent. Showing it here (maximised) would polish it
    // before the board widget's style sheet exists, and its viewport would
    // stay white where no court is drawn.
    setContentsMargins(0, 0, 0, 0);
    setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    setCacheMode(QGraphicsView::CacheNone);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scene = new kespCTacticScene(m_sport, kespCTacticScene::HALFCOURT, this);
    setScene(m_scene);
    fitScene(Qt::KeepAspectRatio);
}

kespCTacticBoard::~kespCTacticBoard() = default;

void kespCTacticBoard::fitScene(Qt::AspectRatioMode mode)
{
    if (!m_scene)
        return;
    // QGraphicsView::fitInView keeps a margin of two pixels all round, and
    // the court would stop short of the board's edges. The scale here
    // makes the scene meet the viewport exactly.
    const QRectF court(0, 0, m_scene->width(), m_scene->height());
    const QSize area = viewport()->size();
    if (court.isEmpty() || area.isEmpty())
        return;
    const qreal sx = area.width() / court.width();
    const qreal sy = area.height() / court.height();
    const qreal scale = mode == Qt::KeepAspectRatioByExpanding ? qMax(sx, sy) : qMin(sx, sy);
    setTransform(QTransform::fromScale(scale, scale));
    centerOn(court.center());
}

void kespCTacticBoard::drawBackground(QPainter* painter, const QRectF& rect)
{
    // The court is the scene's texture brush. A brush repeats: beyond the
    // scene's rectangle the opposite edge of the picture would appear, and
    // where the board is scaled up, smooth sampling blends each edge with
    // the opposite one (the goal's posts under the half court). The view
    // therefore paints the brush's picture once, at the brush's place and
    // size, from the scene's full-size court picture where there is one;
    // outside the court the board is black.
    painter->fillRect(rect, Qt::black);
    if (!m_scene)
        return;
    const QBrush brush = m_scene->backgroundBrush();
    if (brush.style() != Qt::TexturePattern || brush.texture().isNull())
        return;
    const QPixmap& full = m_scene->getCourtPicture();
    const QPixmap& source = full.isNull() ? brush.texture() : full;
    const QRectF court(QPointF(0, 0), QSizeF(brush.texture().size()));
    painter->drawPixmap(court, source, QRectF(source.rect()));
}

void kespCTacticBoard::setSports(kespIConstants::KESPSPORTS sport)
{
    if (sport == kespIConstants::NOTDEFINED || sport == m_sport)
        return;
    m_sport = sport;
    updateTacticScene();
}

void kespCTacticBoard::updateTacticScene()
{
    kespCTacticScene* old = m_scene;
    m_scene = new kespCTacticScene(m_sport, kespCTacticScene::HALFCOURT, this);
    setScene(m_scene);
    delete old;
    fitScene(Qt::KeepAspectRatio);
}

void kespCTacticBoard::setTacticSetting(kespCTacticSetting* setting)
{
    if (!setting || !m_scene)
        return;
    m_scene->setTacticSetting(setting);
}

kespCTacticSetting* kespCTacticBoard::getTacticSetting()
{
    return m_scene ? m_scene->getTacticSetting() : nullptr;
}

void kespCTacticBoard::toggleFullCourt(bool full)
{
    if (m_scene)
        m_scene->toggleFullCourt(full, true);
}

void kespCTacticBoard::wheelEvent(QWheelEvent* event)
{
    // The wheel neither scrolls nor zooms the board, nor reaches what lies
    // behind it.
    event->accept();
}

void kespCTacticBoard::resizeEvent(QResizeEvent* event)
{
    fitScene(Qt::KeepAspectRatioByExpanding);
    QGraphicsView::resizeEvent(event);
}
