#ifndef KESPCCHECKBOX_H
#define KESPCCHECKBOX_H

#include <QCheckBox>

// Check box with the application's indicator pictures.
class kespCCheckBox : public QCheckBox
{
public:
    explicit kespCCheckBox(QWidget* parent = nullptr);
    ~kespCCheckBox() override;

    void setLookAndFeel();
};

#endif // KESPCCHECKBOX_H
