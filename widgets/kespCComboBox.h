#ifndef KESPCCOMBOBOX_H
#define KESPCCOMBOBOX_H

#include <QComboBox>

// Combo box in the application's look, with a styled popup list of its own.
class kespCComboBox : public QComboBox
{
public:
    explicit kespCComboBox(QWidget* parent = nullptr);
    ~kespCComboBox() override;

    void setLookAndFeel();
};

#endif // KESPCCOMBOBOX_H
