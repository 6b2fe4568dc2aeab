#pragma once

// The modal dialog in which the user picks the adapter to monitor (the
// enumerated adapters under one group item, and the loopback adapter, which is
// always offered) and whether it is opened in promiscuous mode. Below the tree it
// lists the selected adapter's properties. It stores nothing: after wxID_OK the
// caller reads m_adapter and m_promiscuous. OK is enabled only while an adapter
// is selected. GUI thread.

#include <wx/dialog.h>
#include <wx/treebase.h>
#include <wx/treectrl.h>

#include <string>
#include <vector>

#include "probecore/include/AdapterInfo.h"

class TreeCtrlEx;
class wxListCtrl;

class AdapterDlg : public wxDialog {
public:
    // parent may be null (start-up); the font is then the configured one. The item
    // whose adapter name equals selectedName exactly is selected ("Loopback
    // adapter" selects the loopback item). promiscuous: the check box's start state.
    AdapterDlg(wxWindow* parent, const std::vector<AdapterInfo>& adapters, const wxString& title,
               const std::string& selectedName, bool promiscuous);

    // Valid after ShowModal returned wxID_OK.
    AdapterInfo m_adapter;
    bool m_promiscuous;

    // The loopback entry's adapter record.
    static AdapterInfo LoopbackAdapter();

private:
    void CreateControls();
    void FillTree(const std::vector<AdapterInfo>& adapters, const std::string& selectedName);
    // The record that item carries, or null (root and group item).
    const AdapterInfo* ItemAdapter(const wxTreeItemId& item) const;
    void ShowProperties(const AdapterInfo& adapter);
    void OnSelChanged(wxTreeEvent& event);
    void OnItemDClick(wxTreeEvent& event);
    void OnHelp(wxCommandEvent& event);

    TreeCtrlEx* m_tree = nullptr;
    wxListCtrl* m_properties = nullptr;

    wxDECLARE_EVENT_TABLE();
};

// A link speed in units of 100 bit/s as text: "1000 bps" up to 1000 bit/s, then
// divided by 1000 while above 1000 with one decimal: "1.1 Kbps", "10.0 Mbps",
// "1000.0 Mbps", "10.0 Gbps". Computed in 64 bits, so no speed wraps.
wxString FormatLinkSpeed(uint32_t speed);
