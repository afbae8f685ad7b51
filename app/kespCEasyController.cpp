/*
 * Moves presets between the tactic board and the data model when the control bar signals it.
 * Saving takes a preset from the board and gives it to the model; loading fetches one from the
 * model, applies it to the board and then brings the court button in line.
 */
#include "kespCEasyController.h"

#include "kespCEasyDataModel.h"
#include "kespCTacticControlBar.h"
#include "kespCTacticSetting.h"
#include "kespCTacticWidget.h"

kespCEasyController::kespCEasyController(kespCEasyDataModel* model)
    : QObject(nullptr)
    , m_dataModel(model)
{
}

kespCEasyController::~kespCEasyController() = default;

void kespCEasyController::setTacticWidget(kespCTacticWidget* widget)
{
    m_tacticWidget = widget;
}

kespCTacticWidget* kespCEasyController::getTacticWidget() const
{
    return m_tacticWidget.data();
}

kespCTacticControlBar* kespCEasyController::getTacticControlBar() const
{
    return m_tacticControlBar.data();
}

void kespCEasyController::connectTacticControlBar(kespCTacticControlBar* bar)
{
    if (!bar)
        return;
    m_tacticControlBar = bar;
    // UniqueConnection refuses a second identical connection; without it, connecting the same bar
    // twice would run each slot twice per signal.
    connect(bar, &kespCTacticControlBar::loadSetting_sig, this, &kespCEasyController::on_loadTacticSetting,
            Qt::UniqueConnection);
    connect(bar, &kespCTacticControlBar::saveSetting_sig, this, &kespCEasyController::on_saveTacticSetting,
            Qt::UniqueConnection);
    connect(bar, &kespCTacticControlBar::toggleCourt_sig, this, &kespCEasyController::on_toggleCourt,
            Qt::UniqueConnection);
}

void kespCEasyController::on_saveTacticSetting(int id)
{
    if (!m_dataModel || !m_tacticWidget)
        return;
    kespCTacticSetting* preset = m_tacticWidget->getTacticSetting();
    if (!preset)
        return;
    // On true the model has taken over the preset; on false it still belongs to this method and
    // has to be freed.
    if (!m_dataModel->saveTacticSetting(id, preset))
        delete preset;
}

void kespCEasyController::on_loadTacticSetting(int id)
{
    if (!m_dataModel || !m_tacticWidget)
        return;
    kespCTacticSetting* preset = m_dataModel->loadTacticSetting(id);
    if (!preset)
        return;
    // The preset stays with the model's configuration, so it is not deleted here.
    m_tacticWidget->setTacticSetting(preset);
    if (m_tacticControlBar)
        m_tacticControlBar->changeCourtBtn_state(preset->isFullCourt());
}

void kespCEasyController::on_toggleCourt(bool showFull)
{
    if (m_tacticWidget)
        m_tacticWidget->toggleFullCourt(showFull);
}
