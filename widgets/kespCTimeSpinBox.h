#ifndef KESPCTIMESPINBOX_H
#define KESPCTIMESPINBOX_H

#include <QSpinBox>

// Spin box over milliseconds shown as "hh:mm:ss"; it steps by seconds and
// cannot be typed into.
class kespCTimeSpinBox : public QSpinBox
{
    Q_OBJECT
public:
    explicit kespCTimeSpinBox(QWidget* parent = nullptr);
    ~kespCTimeSpinBox() override;

    QString textFromValue(int value) const override;
    void setLookAndFeel();
};

#endif // KESPCTIMESPINBOX_H
