#ifndef KESPCCHECKLISTWIDGET_H
#define KESPCCHECKLISTWIDGET_H

#include <QListWidget>

// A list of checkable names in the application's look.
class kespCCheckListWidget : public QListWidget
{
    Q_OBJECT
public:
    explicit kespCCheckListWidget(QWidget* parent = nullptr);
    ~kespCCheckListWidget() override;

    void setLookAndFeel();
};

#endif // KESPCCHECKLISTWIDGET_H
