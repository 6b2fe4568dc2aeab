#include "gui/events/PktEventListModel.h"

#include <wx/intl.h>
#include <wx/msgdlg.h>

#include <set>

#include "gui/events/PktEventDlg.h"
#include "gui/kit/DataViewCtrlEx.h"
#include "gui/kit/GuiConfig.h"
#include "probecore/include/IConfigManager.h"
#include "probecore/include/IPktEventConfig.h"
#include "probecore/include/PacketEvent.h"

IPktEventConfig* PktEventConfig() {
    IConfigManager* manager = GetConfigManager();
    return manager != nullptr ? manager->GetPktEventConfig() : nullptr;
}

namespace {

constexpr unsigned kColumns = 5;

std::string PathText(const wxString& path) {
    return path.utf8_string();
}

}  // namespace

PktEventListModel::PktEventListModel(DataViewCtrlEx* owner) : EventListModel(owner) {
    Rebuild();
}

wxString PktEventListModel::CellText(const PacketEvent& event, unsigned column) {
    switch (column) {
        case 0:
            return event.enable ? "1" : "0";
        case 1:
            return event.name;
        case 2:
            return SeverityText(event.severity);
        case 3:
            return LayerText(static_cast<uint32_t>(event.belongsTo));
        case 4:
            return ActionKindText(event.actionKind, event.action);
        default:
            return wxString();
    }
}

void PktEventListModel::Rebuild() {
    m_rows.clear();
    if (IPktEventConfig* config = PktEventConfig()) {
        for (PacketEvent* event : config->GetEvents()) {
            if (m_searchText.empty() || wxString(event->name).Find(m_searchText) != wxNOT_FOUND) {
                m_rows.push_back(event);
            }
        }
    }
    Reset(static_cast<unsigned>(m_rows.size()));
    ApplySort();
}

bool PktEventListModel::Sort(int modelColumn, bool descending) {
    if (modelColumn < 0) {
        return false;
    }
    const unsigned column = static_cast<unsigned>(modelColumn);
    SortRowsByText<PacketEvent>(m_rows, descending,
                                [column](const PacketEvent* event) { return CellText(*event, column); });
    return true;
}

void PktEventListModel::GetValueByRow(wxVariant& variant, unsigned int row, unsigned int column) const {
    if (row >= m_rows.size() || column >= kColumns) {
        return;
    }
    const PacketEvent& event = *m_rows[row];
    if (column == 0) {
        variant = event.enable;
    } else if (column == 2) {
        SeverityIconText(event.severity, variant);
    } else {
        variant = CellText(event, column);
    }
}

bool PktEventListModel::SetValueByRow(const wxVariant& variant, unsigned int row, unsigned int column) {
    if (row >= m_rows.size() || column != 0) {
        return false;
    }
    if (IPktEventConfig* config = PktEventConfig()) {
        config->EnableEvent(m_rows[row]->name, variant.GetBool());
    }
    if (m_owner != nullptr) {
        m_owner->Refresh();
    }
    NotifyChanged();
    return true;
}

void PktEventListModel::ShowLastError(const wxString& caption) const {
    IPktEventConfig* config = PktEventConfig();
    wxMessageBox(config != nullptr ? wxString(config->GetLastError()) : wxString(), caption,
                 wxOK | wxICON_ERROR | wxCENTRE, m_owner != nullptr ? m_owner->GetParent() : nullptr);
}

bool PktEventListModel::RunEditor(const wxString& title, const PacketEvent& start, const PacketEvent* edited) {
    IPktEventConfig* config = PktEventConfig();
    if (config == nullptr) {
        return false;
    }
    // The old name is read before the dialog: the row's record may be replaced.
    const std::wstring oldName = edited != nullptr ? edited->name : std::wstring();
    const bool oldEnable = edited != nullptr ? edited->enable : true;
    PktEventDlg dialog(m_owner != nullptr ? m_owner->GetParent() : nullptr, title, &start);
    bool changed = false;
    while (dialog.ShowModal() == wxID_OK) {
        PacketEvent event;
        event.enable = oldEnable;
        dialog.GetPacketEvent(event);
        if (edited != nullptr ? config->ModifyEvent(oldName, event) : config->AddEvent(event)) {
            changed = true;
            Rebuild();
            break;
        }
        ShowLastError(edited != nullptr ? _("Edit packet event failed") : _("Create packet event failed"));
    }
    if (changed) {
        NotifyChanged();
    }
    return changed;
}

bool PktEventListModel::CreateEvent(const PacketEvent* templateEvent) {
    return RunEditor(_("Create Packet Event"), templateEvent != nullptr ? *templateEvent : PktEventDlg::DefaultEvent(),
                     nullptr);
}

bool PktEventListModel::EditEvent(unsigned row) {
    if (row >= m_rows.size()) {
        return false;
    }
    return RunEditor(_("Edit Packet Event"), *m_rows[row], m_rows[row]);
}

bool PktEventListModel::AddItem() {
    return CreateEvent(nullptr);
}

bool PktEventListModel::EditSelected() {
    const std::vector<unsigned> selected = SelectedRows();
    return !selected.empty() && EditEvent(selected.front());
}

bool PktEventListModel::DuplicateSelected() {
    const std::vector<unsigned> selected = SelectedRows();
    if (selected.empty() || selected.front() >= m_rows.size()) {
        return false;
    }
    PacketEvent copy(*m_rows[selected.front()]);
    copy.name += _(" (copy)").ToStdWstring();
    return CreateEvent(&copy);
}

bool PktEventListModel::DeleteSelected() {
    IPktEventConfig* config = PktEventConfig();
    if (config == nullptr) {
        return false;
    }
    std::vector<std::wstring> names;
    for (unsigned row : SelectedRows()) {
        if (row < m_rows.size()) {
            names.push_back(m_rows[row]->name);
        }
    }
    for (const std::wstring& name : names) {
        config->DeleteEvent(name);
    }
    Rebuild();
    NotifyChanged();
    return true;
}

bool PktEventListModel::EnableAll(bool enable) {
    if (IPktEventConfig* config = PktEventConfig()) {
        config->EnableAllEvents(enable);
    }
    if (m_owner != nullptr) {
        m_owner->Refresh();
    }
    NotifyChanged();
    return true;
}

wxString PktEventListModel::GetFileWildcard() const {
    return _("Packet event config file(*.pevt)|*.pevt");
}

bool PktEventListModel::Import(const wxString& path) {
    IPktEventConfig* config = PktEventConfig();
    if (config == nullptr) {
        return false;
    }
    std::set<std::wstring> before;
    for (const PacketEvent* event : config->GetEvents()) {
        before.insert(event->name);
    }
    if (!config->Import(PathText(path))) {
        return false;
    }
    m_lastImport = ImportCount();
    m_lastImport.added = static_cast<int>(config->GetEvents().size() - before.size());
    m_lastImport.full = config->GetEvents().size() >= static_cast<size_t>(kMaxEvents);
    Rebuild();
    NotifyChanged();
    return true;
}

bool PktEventListModel::ExportAll(const wxString& path) {
    IPktEventConfig* config = PktEventConfig();
    return config != nullptr && config->Save(PathText(path));
}

bool PktEventListModel::ExportSelected(const wxString& path) {
    IPktEventConfig* config = PktEventConfig();
    if (config == nullptr) {
        return false;
    }
    std::vector<std::wstring> names;
    for (unsigned row : SelectedRows()) {
        if (row < m_rows.size()) {
            names.push_back(m_rows[row]->name);
        }
    }
    return config->Export(PathText(path), names);
}

void PktEventListModel::SetFilterText(const wxString& text) {
    if (text != m_searchText) {
        m_searchText = text;
        Rebuild();
    }
}
