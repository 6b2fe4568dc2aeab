#pragma once

// The hex view of the packet pane: a read-only HexEditor with a context menu for
// copying, the text column's encoding (ASCII or EBCDIC), the bytes per row (Auto,
// 8, 10, 16, 32) and the header line. GUI thread only.

#include "gui/kit/HexEditor.h"
#include "gui/packet/PacketCommandIds.h"

class PacketHexCtrl : public HexEditor {
public:
    // Bytes-per-row commands are kBytesPerRowBase + the count (Auto: 0).
    static constexpr int kBytesPerRowBase = ID_HEX_BYTES_PER_ROW;

    PacketHexCtrl(wxWindow* parent, wxWindowID id);

    // The context menu (owned by the editor); its check marks follow the settings.
    wxMenu* GetContextMenu() const { return m_contextMenu; }

private:
    void OnCopy(wxCommandEvent& event);
    void OnEncoding(wxCommandEvent& event);
    void OnBytesPerRow(wxCommandEvent& event);
    void OnHeader(wxCommandEvent& event);
    void OnMenuOpen(wxMenuEvent& event);
    void OnUpdateUi(wxUpdateUIEvent& event);
    void UpdateChecks();
};
