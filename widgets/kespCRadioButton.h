#ifndef KESPCRADIOBUTTON_H
#define KESPCRADIOBUTTON_H

#include <QRadioButton>

// Radio button with the application's indicator pictures.
class kespCRadioButton : public QRadioButton
{
public:
    kespCRadioButton(const QString& text, QWidget* parent = nullptr);
    ~kespCRadioButton() override;

    void setLookAndFeel();
};

#endif // KESPCRADIOBUTTON_H
