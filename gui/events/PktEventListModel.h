#pragma once

// The "Packet Events" list of the event manager: the packet events of the
// configuration as ConfigEventListModel shows and edits them, exchanged in *.pevt
// files. GUI thread only.

#include "gui/events/ConfigEventListModel.h"
#include "gui/events/PktEventDlg.h"
#include "probecore/include/IPktEventConfig.h"
#include "probecore/include/PacketEvent.h"

class PktEventListModel : public ConfigEventListModel<PacketEvent, IPktEventConfig, PktEventDlg> {
public:
    explicit PktEventListModel(DataViewCtrlEx* owner);

    wxString GetFileWildcard() const override;

    // The text of a cell, on which rows sort: column 0 "1" or "0", 2 the severity's
    // name, above 4 empty.
    static wxString CellText(const PacketEvent& event, unsigned column);

protected:
    IPktEventConfig* GetConfig() const override;
    const PacketEvent& DefaultEvent() const override { return PktEventDlg::DefaultEvent(); }
    Texts GetTexts() const override;
    wxString TextOf(const PacketEvent& event, unsigned column) const override { return CellText(event, column); }
    void ReadDialog(const PktEventDlg& dialog, PacketEvent& event) const override { dialog.GetPacketEvent(event); }
};

IPktEventConfig* PktEventConfig();
