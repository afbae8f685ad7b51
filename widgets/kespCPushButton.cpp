/*
 * Loads a normal and a pressed picture for one icon type, shows them on a flat QPushButton and
 * swaps them on mouse press and release. The constructors and setNewIcon end in init, which
 * rebuilds both icons and the size from the stored type, size class and indicator fields, so those
 * fields must be set before init runs. Resizing recomputes the icon side until setButtonSize fixes
 * it.
 */
#include "kespCPushButton.h"

#include "kespCIconFactory.h"
#include "kespCIconPushFactory.h"
#include "kespCScreenService.h"
#include "kespResourceInit.h"

#include <QPainter>

namespace {
double sizeFactor(int buttonSize)
{
    switch (buttonSize) {
    case 0: return 0.1;
    case 1: return 0.15;
    case 2: return 0.2;
    case 3: return 0.25;
    case 4: return 0.3;
    case 5: return 0.35;
    case 6: return 0.4;
    // SIZE_BASE lands here; the negative result tells determineButtonSize to keep the unscaled
    // base.
    default: return -1.0;
    }
}
} // namespace

kespCPushButton::kespCPushButton(kespIIconFactory::IconType iconType, ButtonSize buttonSize, QWidget* parent)
    : QPushButton(parent)
    , m_buttonSize(buttonSize)
    , m_iconType(iconType)
{
    init();
}

kespCPushButton::kespCPushButton(ButtonSize buttonSize, QWidget* parent)
    : QPushButton(parent)
    , m_buttonSize(buttonSize)
{
    init();
}

kespCPushButton::kespCPushButton(QWidget* parent)
    : QPushButton(parent)
    , m_buttonSize(SIZE_010)
{
    init();
}

kespCPushButton::~kespCPushButton() = default;

void kespCPushButton::setNewIcon(kespIIconFactory::IconType iconType)
{
    m_iconType = iconType;
    init();
}

// Stores the request without painting; the mark appears when init next runs, through setNewIcon.
void kespCPushButton::showMenuIndicator(MENUINDICATORPOS position)
{
    m_showMenuIndicator = true;
    m_menuIndicatorPos = position;
}

int kespCPushButton::getButtonWidth() const
{
    return m_buttonWidth;
}

int kespCPushButton::getButtonHeight() const
{
    return m_buttonHeight;
}

void kespCPushButton::setButtonSize(int width, int height)
{
    // Keeps resizeEvent from overwriting this size; a later setNewIcon clears the flag and returns
    // to the size class.
    m_fixedSize = true;
    m_buttonWidth = width;
    m_buttonHeight = height;
    setIconSize(QSize(width, height));
}

void kespCPushButton::setLookAndFeel()
{
    setStyleSheet(QStringLiteral(" QPushButton { border: 3px transparent;background-color: transparent; }"));
}

void kespCPushButton::init()
{
    m_fixedSize = false;
    setFlat(true);
    setLookAndFeel();

    m_normalIcon = QIcon();
    m_pressedIcon = QIcon();

    kespCIconFactory normalFactory;
    kespCIconPushFactory pushFactory;
    // The returned pixmaps are owned here and deleted once QIcon has taken its copies, so the
    // marks must be painted before that point.
    QPixmap* normal = normalFactory.createIcon(m_iconType);
    QPixmap* pressed = pushFactory.createIcon(m_iconType);

    if (m_showMenuIndicator) {
        kespEnsureResources();
        const QPixmap mark(m_menuIndicatorPos == MENUINDICATOR_TOPLEFT
                               ? QStringLiteral("://Resources/kespIcons/kespMenuIndicator_topLeft.png")
                               : QStringLiteral("://Resources/kespIcons/kespMenuIndicator_bottomRight.png"));
        // The marks are drawn on a full-size transparent canvas, so placing
        // them at the origin puts them in their corner.
        for (QPixmap* picture : {normal, pressed}) {
            if (picture->isNull() || mark.isNull())
                continue;
            QPainter painter(picture);
            painter.drawPixmap(0, 0, mark);
        }
    }

    m_normalIcon = QIcon(*normal);
    m_pressedIcon = QIcon(*pressed);
    delete normal;
    delete pressed;

    determineButtonSize();
    m_showingPressed = false;
    setIcon(m_normalIcon);
}

void kespCPushButton::determineButtonSize()
{
    kespCScreenService screen;
    const int base = screen.calculateSize(0.18, QStringLiteral("height"));
    int side = base;
    const double factor = sizeFactor(m_buttonSize);
    // On a screen 1080 pixels high the base is trunc(194.4) = 194, and SIZE_020 gives trunc(194 *
    // 0.2) = 38.
    if (factor > 0)
        side = static_cast<int>(base * factor);
    m_buttonWidth = side;
    m_buttonHeight = side;
    setIconSize(QSize(side, side));
}

void kespCPushButton::mousePressEvent(QMouseEvent* event)
{
    m_showingPressed = true;
    setIcon(m_pressedIcon);
    QAbstractButton::mousePressEvent(event);
    repaint();
}

void kespCPushButton::mouseReleaseEvent(QMouseEvent* event)
{
    m_showingPressed = false;
    // The normal icon is back before the base handler emits clicked, so a slot that calls
    // setNewIcon is not overwritten afterwards.
    setIcon(m_normalIcon);
    QAbstractButton::mouseReleaseEvent(event);
    repaint();
}

void kespCPushButton::resizeEvent(QResizeEvent* event)
{
    if (!m_fixedSize)
        determineButtonSize();
    QPushButton::resizeEvent(event);
}
