#ifndef KESPCSPINBOX_H
#define KESPCSPINBOX_H

#include <QSpinBox>

// Spin box in the application's look; its value changes by stepping only.
class kespCSpinBox : public QSpinBox
{
public:
    explicit kespCSpinBox(QWidget* parent = nullptr);
    ~kespCSpinBox() override;

    void setLookAndFeel();
};

#endif // KESPCSPINBOX_H
