#ifndef KESPCMESSAGEBOX_H
#define KESPCMESSAGEBOX_H

#include <QDialog>

#include "kespIConstants.h"

class QGroupBox;
class QPushButton;

// The application's modal message dialog: an icon beside a centred text in a
// rounded light-grey panel with "ok", "abbrechen"/"ok" or "nein"/"ja",
// always centred on the primary screen. exec() returns Accepted for ok/ja.
class kespCMessageBox : public QDialog
{
    Q_OBJECT
public:
    explicit kespCMessageBox(const QString& text, QWidget* parent = nullptr);
    kespCMessageBox(kespIConstants::MESSAGETYPE type, const QString& text, QWidget* parent = nullptr);
    ~kespCMessageBox() override;

    QPushButton* okButton() const { return m_okButton; }
    QPushButton* secondButton() const { return m_secondButton; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setup();
    void init();
    void setLookAndFeel();

    QPushButton* m_okButton = nullptr;
    QPushButton* m_secondButton = nullptr;
    QString m_text;
    kespIConstants::MESSAGETYPE m_type;
    QGroupBox* m_contentBox = nullptr;
};

#endif // KESPCMESSAGEBOX_H
