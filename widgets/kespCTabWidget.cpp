/*
 * Dresses a QTabWidget in one of several style sheets assembled from shared colour constants. The
 * first constructor applies the default look and adjusts margins and scroll buttons; the second
 * picks the look from a style number and in two cases sets the tab position. Each look function
 * replaces the whole sheet, so the last call wins. None of them changes the tab position, which
 * stays as it was when looks are switched later.
 */
#include "kespCTabWidget.h"

kespCTabWidget::kespCTabWidget(QWidget* parent)
    : QTabWidget(parent)
{
    // These two settings belong to this constructor alone; a widget made through the style
    // constructor keeps Qt's defaults even when it gets the same look.
    setUsesScrollButtons(false);
    setContentsMargins(5, 5, 5, 5);
    setLookAndFeel();
}

kespCTabWidget::kespCTabWidget(kespIConstants::TabStyle style, QWidget* parent)
    : QTabWidget(parent)
{
    // The style is matched by its number, so the enum values in kespIConstants must stay in step
    // with these cases. A number outside 2 to 7 gets the default look.
    switch (static_cast<int>(style)) {
    case 2:
        setGreyLookAndFeel();
        break;
    case 3:
        setGreyNorthLookAndFeel();
        setTabPosition(QTabWidget::North);
        break;
    case 4:
        setStartUpLookAndFeelLeft();
        break;
    case 5:
        setStartUpLookAndFeelRight();
        break;
    case 6:
        setTabPosition(QTabWidget::West);
        setGreyWestLookAndFeel();
        break;
    case 7:
        setLightGreyLookAndFeel();
        break;
    default:
        setLookAndFeel();
        break;
    }
}

kespCTabWidget::~kespCTabWidget() = default;

void kespCTabWidget::setLookAndFeel()
{
    // The selected tab takes the pane's colour for its background and bottom border, so it seems
    // to grow out of the pane. Unselected tabs get a 2px top margin and sit slightly lower. The
    // QWidget rule is a type selector and reaches the pages and their child widgets too, removing
    // their borders unless a more specific rule applies.
    setStyleSheet(
        QStringLiteral("QWidget{border: 0px;border-radius: 5px;}QTabWidget::pane {border: 0px;border-radius:5px;"
                       "border-top-left-radius: 0px;background: ")
        + kespDARKBLUE
        + QStringLiteral(";}QTabWidget::tab-bar {alignment: left;}QTabBar::tab {color: rgb(200, 200, 200);background: ")
        + kespBLUE + QStringLiteral(";border: 2px solid ") + kespDARKBLUE + QStringLiteral(";border-bottom-color: ") + kespDARKBLUE
        + QStringLiteral(";border-top-left-radius: 5px;border-top-right-radius: 5px;min-width: 14ex;max-height: 3ex;padding: 8px;}"
                         "QTabBar::tab:hover {color: white;}QTabBar::tab:selected {color: white;border-color: white;border-bottom-color: ")
        + kespDARKBLUE + QStringLiteral(";background: ") + kespDARKBLUE
        + QStringLiteral(";}QTabBar::tab:!selected {margin-top: 2px;}"));
}

void kespCTabWidget::setGreyLookAndFeel()
{
    // The tabs are tall with rounded right corners, and their left border has the pane's colour.
    // kespGREYBACKGROUND stands where a whole declaration is expected, so the constant must bring
    // its own property name.
    setStyleSheet(
        QStringLiteral("QWidget{border: 0px;border-radius: 5px;}QTabWidget::pane {border: 0px;border-radius:5px;"
                       "border-top-right-radius: 0px;background: ")
        + kespGREY
        + QStringLiteral(";}QTabWidget::tab-bar {alignment: left;}QTabBar::tab {color: rgb(230, 230, 230);"
                         "background: rgb(161,161,161);border: 2px solid ")
        + kespGREY + QStringLiteral(";border-left-color:") + kespGREY
        + QStringLiteral(";border-bottom-right-radius: 5px;border-top-right-radius: 5px;min-width: 3ex;min-height: 30ex;padding: 8px;}"
                         "QTabBar::tab:hover {color: white;}QTabBar::tab:selected {color: white;border-color: white;border-left-color:")
        + kespGREY + QStringLiteral(";") + kespGREYBACKGROUND + QStringLiteral("}QTabBar::tab:!selected {margin-top: 2px;}"));
}

void kespCTabWidget::setGreyNorthLookAndFeel()
{
    // Unselected tabs share the pane's colour and are set apart by their kespDARKBLUE border.
    // kespGREYBACKGROUND comes after the plain background, so a background declared in it takes
    // precedence.
    setStyleSheet(
        QStringLiteral("QWidget{border: 0px;border-radius: 5px;}QTabWidget::pane {border: 0px;border-radius:5px;"
                       "border-top-left-radius: 0px;background: ")
        + kespGREY
        + QStringLiteral(";}QTabWidget::tab-bar {alignment: left;}QTabBar::tab {color: rgb(200, 200, 200);background: ")
        + kespGREY + QStringLiteral(";border: 2px solid ") + kespDARKBLUE + QStringLiteral(";border-bottom-color: ") + kespDARKBLUE
        + QStringLiteral(";border-top-left-radius: 5px;border-top-right-radius: 5px;min-width: 18ex;min-height: 3ex;padding: 8px;}"
                         "QTabBar::tab:hover {color: white;}QTabBar::tab:selected {color: white;border-color: white;border-bottom-color: ")
        + kespGREY + QStringLiteral(";background: ") + kespGREY + QStringLiteral(";") + kespGREYBACKGROUND
        + QStringLiteral("}QTabBar::tab:!selected {margin-top: 2px;}"));
}

void kespCTabWidget::setStartUpLookAndFeelLeft()
{
    // The selected rule follows the hover rule with equal specificity, so a selected tab keeps its
    // kespDARKBLUE text under the mouse instead of turning white.
    setStyleSheet(
        QStringLiteral("QWidget{border: 5px;}QTabWidget::pane {border-radius:5px;border-top-left-radius: 0px;background: ")
        + kespLIGHTGREY
        + QStringLiteral(";}QTabWidget::tab-bar {alignment: left;}QTabBar::tab {color: rgb(200, 200, 200);background: ")
        + kespLIGHTGREY + QStringLiteral(";border: 2px solid ") + kespDARKBLUE + QStringLiteral(";border-bottom-color: ")
        + kespDARKBLUE
        + QStringLiteral(";border-top-left-radius: 5px;border-top-right-radius: 5px;min-width: 20ex;max-width: 30ex;min-height: 3ex;"
                         "padding: 8px;}QTabBar::tab:hover {color: white;}QTabBar::tab:selected {color:")
        + kespDARKBLUE + QStringLiteral(";border-color: white;border-bottom-color: ") + kespLIGHTGREY
        + QStringLiteral(";background: ") + kespLIGHTGREY + QStringLiteral(";}QTabBar::tab:!selected {margin-top: 2px;}"));
}

void kespCTabWidget::setStartUpLookAndFeelRight()
{
    // Same colours as the left variant, but tabs are at least 45ex wide with no upper limit.
    setStyleSheet(
        QStringLiteral("QWidget{border: 0px;border-radius: 5px;}QTabWidget::pane {border: 0px;border-radius:5px;"
                       "border-top-left-radius: 0px;background: ")
        + kespLIGHTGREY
        + QStringLiteral(";}QTabWidget::tab-bar {alignment: left;}QTabBar::tab {color: rgb(200, 200, 200);background: ")
        + kespLIGHTGREY + QStringLiteral(";border: 2px solid ") + kespDARKBLUE + QStringLiteral(";border-bottom-color: ")
        + kespDARKBLUE
        + QStringLiteral(";border-top-left-radius: 5px;border-top-right-radius: 5px;min-width: 45ex;min-height: 3ex;padding: 8px;}"
                         "QTabBar::tab:hover {color: white;}QTabBar::tab:selected {color:")
        + kespDARKBLUE + QStringLiteral(";border-color: white;border-bottom-color: ") + kespLIGHTGREY
        + QStringLiteral(";background: ") + kespLIGHTGREY + QStringLiteral(";}QTabBar::tab:!selected {margin-top: 2px;}"));
}

void kespCTabWidget::setGreyWestLookAndFeel()
{
    // Mirrors the grey look for tabs on the left: the left corners are rounded and the right
    // border is kespGREY, while the pane uses kespLIGTHLIGHTGREY.
    setStyleSheet(
        QStringLiteral("QWidget{border: 0px;border-radius: 5px;}QTabWidget::pane {border: 0px;border-radius:5px;"
                       "border-top-left-radius: 0px;background-color:")
        + kespLIGTHLIGHTGREY
        + QStringLiteral(";}QTabWidget::tab-bar {alignment: top;}QTabBar::tab {color: rgb(230, 230, 230);"
                         "background: rgb(161,161,161);border: 2px solid ")
        + kespGREY + QStringLiteral(";border-right-color:") + kespGREY
        + QStringLiteral(";border-bottom-left-radius: 5px;border-top-left-radius: 5px;min-width: 3ex;min-height: 30ex;padding: 8px;}"
                         "QTabBar::tab:hover {color: white;}QTabBar::tab:selected {color: white;border-color: white;border-right-color:")
        + kespGREY + QStringLiteral(";") + kespGREYBACKGROUND + QStringLiteral("}QTabBar::tab:!selected {margin-top: 2px;}"));
}

void kespCTabWidget::setLightGreyLookAndFeel()
{
    // Unselected tabs are plain white, border included; the selected one is outlined in
    // kespDARKBLUE except at the bottom, where kespLIGTHLIGHTGREY joins it to the pane.
    setStyleSheet(
        QStringLiteral("QWidget{border: 0px;border-radius: 5px;}QTabWidget::pane {border: 0px;border-radius:5px;"
                       "border-top-left-radius: 0px;background: ")
        + kespLIGTHLIGHTGREY + QStringLiteral(";}QTabWidget::tab-bar {alignment: left;}QTabBar::tab {color:") + kespBLUE
        + QStringLiteral(";background: white;border: 2px solid white;border-bottom-color: white;border-top-left-radius: 5px;"
                         "border-top-right-radius: 5px;min-width: 18ex;min-height: 3ex;padding: 8px;}QTabBar::tab:hover {color:")
        + kespLIGHTBLUE + QStringLiteral(";}QTabBar::tab:selected {color:") + kespDARKBLUE + QStringLiteral(";border-color:")
        + kespDARKBLUE + QStringLiteral(";border-bottom-color: ") + kespLIGTHLIGHTGREY + QStringLiteral(";background: ")
        + kespLIGTHLIGHTGREY + QStringLiteral(";}QTabBar::tab:!selected {margin-top: 2px;}"));
}
