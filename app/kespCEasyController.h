#ifndef KESPCEASYCONTROLLER_H
#define KESPCEASYCONTROLLER_H

#include <QObject>
#include <QPointer>

class kespCEasyDataModel;
class kespCTacticControlBar;
class kespCTacticWidget;

// Turns the tactic control bar's signals into reads and writes of presets in
// the data model and into commands to the tactic board. Until the board is
// known its slots do nothing. Neither the board nor the bar is owned; both
// are watched, so a board or bar that goes away is simply forgotten.
class kespCEasyController : public QObject
{
    Q_OBJECT
public:
    explicit kespCEasyController(kespCEasyDataModel* model);
    ~kespCEasyController() override;

    // Remembers the board that presets are read from and applied to.
    void setTacticWidget(kespCTacticWidget* widget);
    // Remembers the bar and connects its load, save and court signals;
    // null does nothing, connecting the same bar again adds nothing.
    void connectTacticControlBar(kespCTacticControlBar* bar);

    kespCTacticWidget* getTacticWidget() const;
    kespCTacticControlBar* getTacticControlBar() const;

public slots:
    // Stores the board's current state under the slot.
    void on_saveTacticSetting(int id);
    // Applies the slot's preset to the board and the court button; an empty
    // slot changes nothing.
    void on_loadTacticSetting(int id);
    void on_toggleCourt(bool showFull);

private:
    kespCEasyDataModel* m_dataModel;
    QPointer<kespCTacticWidget> m_tacticWidget;
    QPointer<kespCTacticControlBar> m_tacticControlBar;
};

#endif // KESPCEASYCONTROLLER_H
