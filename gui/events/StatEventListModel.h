#pragma once

// The "Statistic Events" list of the event manager: the statistic events of the
// configuration as ConfigEventListModel shows and edits them, exchanged in *.sevt
// files, each with its condition in words. An event whose statistic the running
// engine lacks (its module is not enabled, or nothing is monitored) shows in red.
// The live monitor's registry is asked at each use, never kept. GUI thread only.

#include "gui/events/ConfigEventListModel.h"
#include "gui/events/StatEventDlg.h"
#include "probecore/include/IStatEventConfig.h"
#include "probecore/include/StatisticEvent.h"

class IRegisterMgr;

class StatEventListModel : public ConfigEventListModel<StatisticEvent, IStatEventConfig, StatEventDlg> {
public:
    explicit StatEventListModel(DataViewCtrlEx* owner);

    wxString GetFileWildcard() const override;
    bool GetAttrByRow(unsigned int row, unsigned int column, wxDataViewItemAttr& attr) const override;

    // The text of a cell, on which rows sort: column 0 "1" or "0", 1 the name, 2 the
    // severity's name, 3 the action, 4 the condition; above 4 empty.
    static wxString CellText(const StatisticEvent& event, unsigned column, IRegisterMgr* registry);
    // "Physical Layer>>General>>Total Packets > 10/s for 5 seconds": no "/s" for a
    // total, "<" for "Not exceed", the threshold as the real number it is. Only the
    // notice that the module is not enabled when registry does not name the statistic.
    static wxString ConditionText(const StatisticEvent& event, IRegisterMgr* registry);
    // The threshold without trailing zeros: 10 "10", 0.5 "0.5", 12.75 "12.75".
    static wxString ThresholdText(double threshold);

protected:
    IStatEventConfig* GetConfig() const override;
    const StatisticEvent& DefaultEvent() const override;
    Texts GetTexts() const override;
    wxString TextOf(const StatisticEvent& event, unsigned column) const override;
    void ReadDialog(const StatEventDlg& dialog, StatisticEvent& event) const override {
        dialog.GetStatisticEvent(event);
    }
};
