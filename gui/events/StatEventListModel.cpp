/*
 * Supplies what the shared list model needs to show statistic events: where they are stored, the
 * dialog titles, and the text and colour of a row. TextOf fetches the monitor's registry for the
 * condition column and hands it to the static CellText and ConditionText, which use no state of
 * the model. GetAttrByRow asks for the same registry on its own to decide the colour.
 */
#include "gui/events/StatEventListModel.h"

#include <wx/intl.h>
#include <wx/numformatter.h>

#include "gui/base/StatisticUnit.h"
#include "gui/events/StatEventForm.h"
#include "gui/kit/GuiConfig.h"
#include "probecore/include/IConfigManager.h"
#include "probecore/include/IRegisterMgr.h"

// Run from this body, Rebuild can reach the overrides of this class; during the base constructor
// they are not yet in effect.
StatEventListModel::StatEventListModel(DataViewCtrlEx* owner) : ConfigEventListModel(owner) {
    Rebuild();
}

IStatEventConfig* StatEventListModel::GetConfig() const {
    IConfigManager* manager = GetConfigManager();
    return manager != nullptr ? manager->GetStatEventConfig() : nullptr;
}

const StatisticEvent& StatEventListModel::DefaultEvent() const {
    static const StatisticEvent kDefault;
    return kDefault;
}

StatEventListModel::Texts StatEventListModel::GetTexts() const {
    return {_("Create Statistic Event"), _("Edit Statistic Event"), _("Create statistic event failed"),
            _("Edit statistic event failed")};
}

wxString StatEventListModel::GetFileWildcard() const {
    return _("Statistic event config file(*.sevt)|*.sevt");
}

wxString StatEventListModel::ThresholdText(double threshold) {
    return wxNumberFormatter::ToString(threshold, 6, wxNumberFormatter::Style_NoTrailingZeroes);
}

// With relation 0, threshold 0.5, a per-second sample, no unit and duration 5, the name is
// followed by " > 0.5/s for 5 seconds". A relation other than 1 reads as " > ".
wxString StatEventListModel::ConditionText(const StatisticEvent& event, IRegisterMgr* registry) {
    const std::wstring full = registry != nullptr ? registry->GetStatisticFullName(event.statPid) : std::wstring();
    if (full.empty()) {
        return StatEventForm::UnknownStatisticText();
    }
    wxString text(full);
    text << (event.relation == 1 ? " < " : " > ") << ThresholdText(event.threshold);
    const wxString unit = StatisticUnit(registry, event.statPid);
    if (!unit.empty()) {
        text << " " << unit;  // a utilisation: a percentage, never a rate
    } else if (event.sampleType != StatEventForm::SAMPLE_TOTAL) {
        text << "/s";
    }
    text << wxString::Format(_(" for %d seconds"), static_cast<int>(event.duration));
    return text;
}

wxString StatEventListModel::CellText(const StatisticEvent& event, unsigned column, IRegisterMgr* registry) {
    switch (column) {
        case 3:
            return ActionKindText(event.actionKind, event.action);
        case 4:
            return ConditionText(event, registry);
        default:
            return CommonCellText(event, column);
    }
}

wxString StatEventListModel::TextOf(const StatisticEvent& event, unsigned column) const {
    return CellText(event, column, column == 4 ? StatEventDlg::MonitorRegistry() : nullptr);
}

// The column is ignored, so the colour applies to the whole row. Only the success of the
// conversion counts; the id itself is dropped.
bool StatEventListModel::GetAttrByRow(unsigned int row, unsigned int, wxDataViewItemAttr& attr) const {
    const StatisticEvent* event = EventAt(row);
    if (event == nullptr) {
        return false;
    }
    IRegisterMgr* registry = StatEventDlg::MonitorRegistry();
    uint32_t id = 0;
    if (registry != nullptr && registry->ConvertToTrueID(event->statPid, id)) {
        return false;
    }
    attr.SetColour(*wxRED);
    return true;
}
