#pragma once

// The "Protocol Reference" dialog: the user looks up an Ethernet type or an IPv4
// protocol number by its name and picks it. The names come from basekit's
// ProtoTypeResolver tables, which live as long as the program; the list keeps
// pointers into them. GUI thread.

#include <wx/dialog.h>

#include <cstdint>
#include <vector>

#include "basekit/HeaderFieldInfo.h"
#include "gui/kit/ListCtrlEx.h"

class wxChoice;

// The protocol rows of one type, without a window: loading and sorting.
class ProtoNameRows {
public:
    enum Column { COLUMN_HIDDEN = 0, COLUMN_NAME = 1, COLUMN_VALUE = 2 };

    // type 0: the Ethernet types, any other: the IP protocols; in table order.
    void Load(int protocolType);
    // Stable sort by name (byte order, case-sensitive) or by value; false (nothing
    // moved) for any other column.
    bool Sort(int column, bool descending);
    size_t Size() const { return m_rows.size(); }
    const ValueString& Row(size_t index) const { return m_rows[index]; }
    // "0x%04X" of the row's whole value.
    static wxString FormatValue(uint32_t value);

private:
    std::vector<ValueString> m_rows;
};

class ProtoNameListCtrl : public ListCtrlEx {
public:
    ProtoNameListCtrl(wxWindow* parent, wxWindowID id, int protocolType);

    // Reloads the rows of the type and sorts them again by the current column.
    void SetProtocolType(int protocolType);
    const ProtoNameRows& GetRows() const { return m_rows; }

protected:
    wxString OnGetItemText(long item, long column) const override;
    int OnGetItemColumnImage(long item, long column) const override;
    bool SortItems(int column, bool descending) override;

private:
    ProtoNameRows m_rows;
};

class ProtoReferenceDlg : public wxDialog {
public:
    enum Id { ID_TYPE = 6000, ID_LIST = 6001 };

    // protocolType: 0 Ethernet protocols, 1 IPv4 protocols.
    ProtoReferenceDlg(wxWindow* parent, const wxString& title, int protocolType);

    // True while a row is selected.
    bool HasSelectedValue() const;
    // The selected row's value cut to 16 bits; 0 without a selected row.
    uint16_t GetSelectedValue() const;
    int GetProtocolType() const { return m_protocolType; }

    ProtoNameListCtrl* GetList() const { return m_list; }
    wxChoice* GetTypeChoice() const { return m_type; }

private:
    long SelectedRow() const;

    int m_protocolType;
    wxChoice* m_type = nullptr;
    ProtoNameListCtrl* m_list = nullptr;
};
