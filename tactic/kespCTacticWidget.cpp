#include "kespCTacticWidget.h"

#include "kespCTacticBoard.h"

#include <QBoxLayout>
#include <QResizeEvent>
#include <QSpacerItem>
#include <QWheelEvent>

kespCTacticWidget::kespCTacticWidget(QWidget* parent)
    : QWidget(parent)
    , m_layout(nullptr)
    , m_board(nullptr)
    , m_aspectWidth(16)
    , m_aspectHeight(9)
{
    m_board = new kespCTacticBoard(this);
    m_layout = new QBoxLayout(QBoxLayout::LeftToRight, this);
    // Without margins and spacing the stretch factors alone share the length,
    // so the board is exactly 16:9.
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Minimum));
    m_layout->addWidget(m_board);
    m_layout->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Minimum));
    setStyleSheet(QStringLiteral(
        "QWidget {border: 0 px solid black;border-radius: 5px;padding: 0px;background-color: black;}"));
}

kespCTacticWidget::~kespCTacticWidget() = default;

void kespCTacticWidget::setSports(kespIConstants::KESPSPORTS sport)
{
    m_board->setSports(sport);
    setStyleSheet(QStringLiteral("QWidget {border: 0 px solid black;border-radius: 5px;padding: 0px;background-color:")
                  + QStringLiteral("rgb(0,0,0)") + QStringLiteral(";}"));
}

void kespCTacticWidget::setTacticSetting(kespCTacticSetting* setting)
{
    m_board->setTacticSetting(setting);
}

void kespCTacticWidget::toggleFullCourt(bool full)
{
    m_board->toggleFullCourt(full);
}

kespCTacticSetting* kespCTacticWidget::getTacticSetting()
{
    return m_board->getTacticSetting();
}

void kespCTacticWidget::wheelEvent(QWheelEvent* event)
{
    event->accept();
}

void kespCTacticWidget::setControlBar(QWidget* bar)
{
    if (m_controlBar == bar)
        return;
    if (m_controlBar)
        m_controlBar->removeEventFilter(this);
    m_controlBar = bar;
    if (bar)
        bar->installEventFilter(this);
    layoutBoard();
}

int kespCTacticWidget::reservedWidth() const
{
    // Kept whether the bar shows or not: the bar comes and goes with the
    // board page, and a snapshot hides it for a moment; the board should
    // not jump meanwhile.
    return m_controlBar ? m_controlBar->width() : 0;
}

bool kespCTacticWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_controlBar && event->type() == QEvent::Resize)
        layoutBoard();
    return QWidget::eventFilter(watched, event);
}

void kespCTacticWidget::resizeEvent(QResizeEvent* event)
{
    layoutBoard();
    QWidget::resizeEvent(event);
}

void kespCTacticWidget::layoutBoard()
{
    // The bar sits over the left edge, whatever the window's shape: the
    // board is fitted into the area right of it.
    const int strip = qBound(0, reservedWidth(), this->width());
    m_layout->setContentsMargins(strip, 0, 0, 0);
    const int width = this->width() - strip;
    const int height = this->height();
    int board = 0;
    int total = 0;
    // An area without height counts as wider than 16:9.
    const bool wider = height <= 0 ? width > 0 : float(width) / float(height) > m_aspectWidth / m_aspectHeight;
    if (wider) {
        m_layout->setDirection(QBoxLayout::LeftToRight);
        board = int(m_aspectWidth / m_aspectHeight * float(height));
        total = width;
    } else {
        m_layout->setDirection(QBoxLayout::TopToBottom);
        board = int(m_aspectHeight / m_aspectWidth * float(width));
        total = height;
    }
    const int margin = qMax(0, total - board) / 2;
    m_layout->setStretch(0, margin);
    m_layout->setStretch(1, board);
    m_layout->setStretch(2, margin);
}
