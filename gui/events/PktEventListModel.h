#pragma once

// The "Packet Events" list of the event manager: the packet events of the
// configuration (pointers into it, rebuilt after each change), enabled in place,
// with create, edit, duplicate, delete, enable all, search, import and export
// (*.pevt). A refused create or edit shows the configuration's reason and reopens
// the editor with what the user typed. GUI thread only.

#include <string>
#include <vector>

#include "gui/events/EventListModel.h"

class IPktEventConfig;
class PacketEvent;

class PktEventListModel : public EventListModel {
public:
    explicit PktEventListModel(DataViewCtrlEx* owner);

    bool AddItem() override;
    bool EditSelected() override;
    bool DuplicateSelected() override;
    bool DeleteSelected() override;
    bool EnableAll(bool enable) override;
    wxString GetFileWildcard() const override;
    bool Import(const wxString& path) override;
    bool ExportAll(const wxString& path) override;
    bool ExportSelected(const wxString& path) override;
    void SetFilterText(const wxString& text) override;

    void GetValueByRow(wxVariant& variant, unsigned int row, unsigned int column) const override;
    bool SetValueByRow(const wxVariant& variant, unsigned int row, unsigned int column) override;
    bool Sort(int modelColumn, bool descending) override;

    // The text of a cell, on which rows sort: column 0 "1" or "0", 2 the severity's
    // name, above 4 empty.
    static wxString CellText(const PacketEvent& event, unsigned column);

    // Refills the rows from the configuration under the search text, sorted as before.
    void Rebuild();
    // The editor loop: the dialog until the configuration takes the event or the
    // user cancels; true when the configuration changed.
    bool CreateEvent(const PacketEvent* templateEvent);
    bool EditEvent(unsigned row);
    const std::vector<PacketEvent*>& GetRows() const { return m_rows; }

    // The configuration's limit of packet events.
    static constexpr int kMaxEvents = 500;
    // What the last import did, for the window to tell: events added, and whether
    // the list reached the limit (events of the file beyond it are left out).
    struct ImportCount {
        int added = 0;
        bool full = false;
    };
    const ImportCount& GetLastImport() const { return m_lastImport; }

private:
    void ShowLastError(const wxString& caption) const;
    // The dialog loop behind CreateEvent and EditEvent.
    bool RunEditor(const wxString& title, const PacketEvent& start, const PacketEvent* edited);

    std::vector<PacketEvent*> m_rows;
    ImportCount m_lastImport;
};

IPktEventConfig* PktEventConfig();
