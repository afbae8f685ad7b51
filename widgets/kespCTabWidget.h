#ifndef KESPCTABWIDGET_H
#define KESPCTABWIDGET_H

#include <QTabWidget>

#include "kespIConstants.h"

// Tab widget carrying one of seven fixed looks built from the shared colours.
class kespCTabWidget : public QTabWidget
{
    Q_OBJECT
public:
    explicit kespCTabWidget(QWidget* parent = nullptr);
    kespCTabWidget(kespIConstants::TabStyle style, QWidget* parent = nullptr);
    ~kespCTabWidget() override;

    void setLookAndFeel();
    void setGreyLookAndFeel();
    void setGreyNorthLookAndFeel();
    void setStartUpLookAndFeelLeft();
    void setStartUpLookAndFeelRight();
    void setGreyWestLookAndFeel();
    void setLightGreyLookAndFeel();
};

#endif // KESPCTABWIDGET_H
