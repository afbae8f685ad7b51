#ifndef KESPCTIMELINEEDIT_H
#define KESPCTIMELINEEDIT_H

#include <QLineEdit>

// Field for a video position typed as "h:mm:ss"; a complete valid entry is
// reported in milliseconds.
class kespCTimeLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit kespCTimeLineEdit(QWidget* parent = nullptr);
    ~kespCTimeLineEdit() override;

    void setLookAndFeel();
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void setCurrentTime_sig(qint64 milliseconds);

private slots:
    void on_editingFinished();
};

#endif // KESPCTIMELINEEDIT_H
