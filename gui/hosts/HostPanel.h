#pragma once

// The "IP Hosts" and "MAC Hosts" views: on top the hosts the engine counted at
// that layer (HostListGrid), below them the conversations of the host selected
// there (HostMatrixGrid), or a DisabledPanel when the conversation module is
// off. Both grids are virtual views over engine records (RecordRows.h): a tick
// appends new rows and repaints, it never resets the model, so the selection and
// the scroll position stay. A refresh carrying an address (a jump to a host)
// selects that host's row, which shows its conversations. Templates over
// NET_MATRIX_TRAIT (IP) and PHY_MATRIX_TRAIT (MAC). GUI thread only.

#include <wx/panel.h>

#include "basekit/Address.h"
#include "gui/hosts/RecordRows.h"
#include "gui/kit/DataViewCtrlEx.h"
#include "gui/kit/DataViewListModelEx.h"
#include "probecore/include/MatrixTraits.h"

class PageContext;
class UpdateEvent;
class wxSplitterWindow;

template <class Trait>
class HostListModel : public DataViewListModelEx {
public:
    using Record = typename Trait::Host;

    // page: its engine's host list and name resolver; null or engine-less: no rows.
    HostListModel(DataViewCtrlEx* owner, PageContext* page);

    unsigned int GetColumnCount() const override { return HostRows<Record>::kColumnCount; }
    void GetValueByRow(wxVariant& value, unsigned int row, unsigned int column) const override;

    // Reads what the engine added since the last refresh (nothing when its
    // last-update time stands still); new rows go to the end, the shown ones are
    // repainted with their new values. Rows that come to an empty list (after a
    // reset) come in the order of the sorted column.
    RowsRefresh Refresh();
    int FindRow(const Address& address) const { return m_rows.FindRow(address); }
    Address GetRowAddress(const wxDataViewItem& item) const;
    // Column 0 by resolved names (resolution on) or address bytes; the selected
    // host stays selected.
    bool Sort(int column, bool descending) override;

    const HostRows<Record>& Rows() const { return m_rows; }
    const AddressNamer& Namer() const { return m_namer; }

private:
    HostRows<Record> m_rows;
    AddressNamer m_namer;
};

template <class Trait>
class HostListGrid : public DataViewCtrlEx {
public:
    HostListGrid(wxWindow* parent, PageContext* page, wxWindowID id);

    HostListModel<Trait>* GetModel() const { return m_model; }
    // Refreshes, then, when the event carries an address that a row holds,
    // selects that row and announces it as a user's selection would.
    void SelectHost(const UpdateEvent& event);
    // Selects row, shows it and sends the selection-changed event for it.
    void SelectRow(int row);

private:
    void OnUpdate(UpdateEvent& event);
    void AnnounceSelection();

    HostListModel<Trait>* m_model;  // owned by the control (reference count)
};

template <class Trait>
class HostMatrixModel : public DataViewListModelEx {
public:
    using Record = typename Trait::Matrix;

    HostMatrixModel(DataViewCtrlEx* owner, PageContext* page);

    unsigned int GetColumnCount() const override { return MatrixRows<Record>::kColumnCount; }
    void GetValueByRow(wxVariant& value, unsigned int row, unsigned int column) const override;

    // Shows the conversations of host (in the matrix's order).
    void SetHost(const Address& host);
    // No host, no rows; forgets the time seen (the engine is freeing the records).
    void ClearHost();
    // When the matrix changed and a host is shown: reads its conversations again.
    // Rows that only grew are appended; otherwise the rows are rebuilt and the
    // selected conversation is selected again.
    void Refresh();
    bool Sort(int column, bool descending) override;

    const MatrixRows<Record>& Rows() const { return m_rows; }

private:
    const Record* SelectedRecord() const;
    void SelectRecord(const Record* record);

    MatrixRows<Record> m_rows;
    AddressNamer m_namer;
};

template <class Trait>
class HostMatrixGrid : public DataViewCtrlEx {
public:
    HostMatrixGrid(wxWindow* parent, PageContext* page, wxWindowID id);

    HostMatrixModel<Trait>* GetModel() const { return m_model; }

private:
    void OnUpdate(UpdateEvent& event);

    HostMatrixModel<Trait>* m_model;  // owned by the control (reference count)
};

template <class Trait>
class HostPanel : public wxPanel {
public:
    HostPanel(wxWindow* parent, PageContext* page, wxWindowID id = wxID_ANY);

    HostListGrid<Trait>* GetHostGrid() const { return m_hosts; }
    // Null when the conversation module is off.
    HostMatrixGrid<Trait>* GetMatrixGrid() const { return m_matrix; }
    // The conversations' window: the grid or its DisabledPanel.
    wxWindow* GetMatrixWindow() const { return m_matrixWindow; }

private:
    void OnHostSelected(wxDataViewEvent& event);

    wxSplitterWindow* m_splitter;
    HostListGrid<Trait>* m_hosts;
    HostMatrixGrid<Trait>* m_matrix = nullptr;
    wxWindow* m_matrixWindow;
};

extern template class HostPanel<NET_MATRIX_TRAIT>;
extern template class HostPanel<PHY_MATRIX_TRAIT>;
