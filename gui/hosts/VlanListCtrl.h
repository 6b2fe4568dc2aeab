#pragma once

// The "VLAN" view: one row per 802.1Q VLAN the engine counted, with its packets,
// bytes, errors, broadcast and multicast frames and when it was first and last
// seen. A virtual list over the engine's VLAN records (VlanRows): a tick with a
// new last-update time appends the new VLANs at the end and repaints; only a
// reset empties it. Column 0 is an empty, fixed column that copying and export
// leave out. GUI thread only.

#include "gui/hosts/RecordRows.h"
#include "gui/kit/ListCtrlEx.h"

class PageContext;
class UpdateEvent;

class VlanListCtrl : public ListCtrlEx {
public:
    VlanListCtrl(wxWindow* parent, PageContext* page, wxWindowID id = wxID_ANY);

    const VlanRows& Rows() const { return m_rows; }
    wxString OnGetItemText(long item, long column) const override;
    bool SortItems(int column, bool descending) override;
    // The VLAN record: a sort keeps the selection on its VLANs.
    const void* RowRecord(long row) const override { return row >= 0 ? m_rows.Row(size_t(row)) : nullptr; }

private:
    void OnUpdate(UpdateEvent& event);

    VlanRows m_rows;
};
