/*
 * Sets up a read-only hex editor with a popup menu whose commands change the editor's own
 * settings. Those settings are the single source of the check marks: UpdateChecks copies them into
 * the menu after each change and when a menu opens, and OnUpdateUi gives the same answers to the
 * toolkit's update events. No separate copy of the state is kept here.
 */
#include "gui/packet/PacketHexCtrl.h"

#include <wx/intl.h>
#include <wx/menu.h>

#include "gui/kit/ListExport.h"

namespace {

constexpr int ID_HEX_COPY = wxID_COPY;

// Has to match the counts offered in the menu: handlers are bound and marks are set from this
// list. 0 stands for Auto.
constexpr int kRowChoices[] = {0, 8, 10, 16, 32};

}  // namespace

PacketHexCtrl::PacketHexCtrl(wxWindow* parent, wxWindowID id)
    : HexEditor(parent, id, wxDefaultPosition, wxDefaultSize, wxBORDER_THEME) {
    SetReadOnly(true);
    auto* menu = new wxMenu;
    menu->Append(ID_HEX_COPY, _("&Copy\tCtrl+C"));
    menu->AppendSeparator();
    menu->AppendCheckItem(ID_HEX_ASCII, _("&ASCII"));
    menu->AppendCheckItem(ID_HEX_EBCDIC, _("&EBCDIC"));
    menu->AppendSeparator();
    auto* rows = new wxMenu;
    rows->AppendCheckItem(kBytesPerRowBase, _("Auto"));
    rows->AppendSeparator();
    for (int count : {8, 10, 16, 32}) {
        rows->AppendCheckItem(kBytesPerRowBase + count, wxString::Format("%d", count));
    }
    menu->AppendSubMenu(rows, _("Bytes Per Row"));
    menu->AppendCheckItem(ID_HEX_HEADER, _("Show &Header"));
    m_contextMenu = menu;
    SetBytesPerLine(16);
    // Needs m_contextMenu set, and follows SetBytesPerLine so that the entry for 16 starts out
    // checked.
    UpdateChecks();
    wxAcceleratorEntry copy(wxACCEL_CTRL, 'C', ID_HEX_COPY);
    SetAcceleratorTable(wxAcceleratorTable(1, &copy));

    Bind(wxEVT_MENU, &PacketHexCtrl::OnCopy, this, ID_HEX_COPY);
    Bind(wxEVT_MENU, &PacketHexCtrl::OnEncoding, this, ID_HEX_ASCII);
    Bind(wxEVT_MENU, &PacketHexCtrl::OnEncoding, this, ID_HEX_EBCDIC);
    Bind(wxEVT_MENU, &PacketHexCtrl::OnHeader, this, ID_HEX_HEADER);
    for (int count : kRowChoices) {
        Bind(wxEVT_MENU, &PacketHexCtrl::OnBytesPerRow, this, kBytesPerRowBase + count);
    }
    Bind(wxEVT_MENU_OPEN, &PacketHexCtrl::OnMenuOpen, this);
    // The id range runs from the ASCII command to the last bytes-per-row id, so it takes in both
    // encodings, the header and every count.
    Bind(wxEVT_UPDATE_UI, &PacketHexCtrl::OnUpdateUi, this, ID_HEX_ASCII, ID_HEX_BYTES_PER_ROW_LAST);
}

void PacketHexCtrl::OnUpdateUi(wxUpdateUIEvent& event) {
    // The popup's check marks, answered here so they never climb to the pane.
    const int id = event.GetId();
    // Any setting of zero or less counts as Auto and is folded to 0, the offset of the Auto entry.
    const int setting = GetBytesPerLineSetting() <= 0 ? 0 : GetBytesPerLineSetting();
    event.Enable(true);
    if (id == ID_HEX_ASCII) {
        event.Check(!IsEbcdic());
    } else if (id == ID_HEX_EBCDIC) {
        event.Check(IsEbcdic());
    } else if (id == ID_HEX_HEADER) {
        event.Check(IsHeaderShown());
    } else if (id >= kBytesPerRowBase) {
        // With 16 bytes per row, the id base + 16 gives 16 and is checked, while base + 8 gives 8
        // and is not.
        event.Check(id - kBytesPerRowBase == setting);
    }
}

void PacketHexCtrl::UpdateChecks() {
    m_contextMenu->Check(ID_HEX_ASCII, !IsEbcdic());
    m_contextMenu->Check(ID_HEX_EBCDIC, IsEbcdic());
    m_contextMenu->Check(ID_HEX_HEADER, IsHeaderShown());
    const int setting = GetBytesPerLineSetting() <= 0 ? 0 : GetBytesPerLineSetting();
    for (int count : kRowChoices) {
        // These are check items, not radio items, so the toolkit does not clear the others; each
        // one is set explicitly.
        m_contextMenu->Check(kBytesPerRowBase + count, count == setting);
    }
}

void PacketHexCtrl::OnMenuOpen(wxMenuEvent& event) {
    UpdateChecks();
    // Skipped so that other handlers of the menu opening still run.
    event.Skip();
}

void PacketHexCtrl::OnCopy(wxCommandEvent&) {
    const wxString text = GetSelectionText();
    // Without a selection the clipboard keeps what it holds.
    if (!text.empty()) {
        PutOnClipboard(CopyCell(text));
    }
}

void PacketHexCtrl::OnEncoding(wxCommandEvent& event) {
    SetEbcdic(event.GetId() == ID_HEX_EBCDIC);
    UpdateChecks();
    Refresh(false);
}

void PacketHexCtrl::OnBytesPerRow(wxCommandEvent& event) {
    SetBytesPerLine(event.GetId() - kBytesPerRowBase);
    // Clicking a check item toggles it, so picking the current count again would clear its mark;
    // this restores it.
    UpdateChecks();
}

void PacketHexCtrl::OnHeader(wxCommandEvent&) {
    ShowHeader(!IsHeaderShown());
    UpdateChecks();
    Refresh(false);
}
