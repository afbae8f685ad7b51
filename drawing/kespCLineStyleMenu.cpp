/*
 * Builds a fixed-width menu of two picture labels, each wrapped in a widget action whose data is
 * its index. The constructor runs init, which settles the width first because the size of each
 * label is computed from it, and then applies the style sheet.
 */
#include "kespCLineStyleMenu.h"

#include "kespCGenericMenu.h"
#include "kespIConstants.h"
#include "kespResourceInit.h"

#include <QWidgetAction>

kespCLineStyleMenu::kespCLineStyleMenu(int width, QWidget* parent)
    : QMenu(parent)
    , m_menuWidth(width)
{
    init();
    setLookAndFeel();
}

kespCLineStyleMenu::~kespCLineStyleMenu() = default;

void kespCLineStyleMenu::init()
{
    // Until here the member holds the requested width; from here on it holds the resolved one that
    // getMenuWidth returns.
    m_menuWidth = kespCGenericMenu::resolveMenuWidth(m_menuWidth);
    const Qt::PenStyle styles[] = {Qt::SolidLine, Qt::DashLine};
    for (int i = 0; i < 2; ++i) {
        auto* action = new QWidgetAction(this);
        action->setData(i);
        // The action takes ownership of the label.
        action->setDefaultWidget(createLineStyleButton(styles[i]));
        addAction(action);
    }
    setFixedWidth(m_menuWidth);
}

QLabel* kespCLineStyleMenu::createLineStyleButton(Qt::PenStyle style)
{
    auto* label = new QLabel(this);
    label->setFixedSize(kespCGenericMenu::entrySize(m_menuWidth));
    label->setStyleSheet(QStringLiteral("QLabel {border: 4px solid transparent;background-color: transparent;}"));
    const QPixmap picture = createStyleIcon(style);
    // A picture that failed to load leaves the entry blank but at full size, so it can still be
    // chosen.
    if (!picture.isNull())
        label->setPixmap(picture.scaled(label->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    return label;
}

QPixmap kespCLineStyleMenu::createStyleIcon(Qt::PenStyle style)
{
    kespEnsureResources();
    // Styles other than DashLine get the solid picture.
    if (style == Qt::DashLine)
        return QPixmap(QStringLiteral("://Resources/kespIcons/kespLineArt_dashed.png"));
    return QPixmap(QStringLiteral("://Resources/kespIcons/kespLineArt_solid.png"));
}

void kespCLineStyleMenu::setLookAndFeel()
{
    setStyleSheet(QStringLiteral("QMenu{color: black;border-radius:5px;border-left: 1px solid white;border-right: 1px "
                                 "solid white;border-bottom: 1px solid white;padding-left: -2px;background-color:")
                  + kespLIGHTGREY + QStringLiteral(";}"));
}
