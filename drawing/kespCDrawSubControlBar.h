/*
 * Declares a group box that holds three buttons and their button group, turns a button id into a
 * stored selection, and offers a signal and a slot that both carry a graphics mode.
 */
#ifndef KESPCDRAWSUBCONTROLBAR_H
#define KESPCDRAWSUBCONTROLBAR_H

#include <QGroupBox>

#include "kespCQtAVGraphicsPaint.h"

class QButtonGroup;
class kespCPushButton;

// A small secondary bar of three buttons; it only remembers which one was
// clicked last.
class kespCDrawSubControlBar : public QGroupBox
{
    Q_OBJECT
public:
    explicit kespCDrawSubControlBar(QWidget* parent);
    ~kespCDrawSubControlBar() override;

    void uncheckAll();
    int getSelectedId() const { return m_selectedId; }
    QButtonGroup* getButtonGroup() const { return m_buttonGroup; }

signals:
    void graphicsModeSelection(kespCQtAVGraphicsPaint::GRAPHICSMODE mode);

public slots:
    void clearSelection(kespCQtAVGraphicsPaint::GRAPHICSMODE mode);

private slots:
    void buttonClickedSlot(int id);

private:
    void init();
    void setLookAndFeel();

    QButtonGroup* m_buttonGroup = nullptr;
    kespCPushButton* m_buttons[3] = {nullptr, nullptr, nullptr};
    // Starts at -1, and getSelectedId() returns it unchecked, so a caller can receive -1 while no
    // id has been stored.
    int m_selectedId = -1;
};

#endif // KESPCDRAWSUBCONTROLBAR_H
