#include "kespCTacticBoard.h"

#include "kespCTacticScene.h"
#include "kespCTacticSetting.h"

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
    fitInView(QRectF(0, 0, m_scene->width(), m_scene->height()), mode);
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
