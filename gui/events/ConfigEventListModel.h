#pragma once

// The shared body of the event manager's lists over a configuration of named
// events (statistic and packet events): the rows are the events' names (unique in
// a configuration), each looked up when it is read, so a row whose event left the
// configuration behind the list's back shows nothing until the rows are rebuilt
// (after each change here); enabled in place, with create, edit,
// duplicate, delete, enable all, search, import and export. A refused create or
// edit shows the configuration's reason and reopens the editor with what the user
// typed. Config offers GetEvents, AddEvent, ModifyEvent, DeleteEvent, EnableEvent,
// EnableAllEvents, Import, Export, Save and GetLastError; Dialog is the modal
// editor, built as Dialog(parent, title, const Event*). GUI thread only.

#include <wx/intl.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "gui/base/ImportFileJob.h"
#include "gui/events/EventListModel.h"
#include "gui/kit/DataViewCtrlEx.h"
#include "gui/kit/MessageDialogEx.h"
#include "probecore/include/ImportCounts.h"

template <class Event, class Config, class Dialog>
class ConfigEventListModel : public EventListModel {
public:
    // The configurations' limit of events of one kind.
    static constexpr int kMaxEvents = 500;

    bool AddItem() override { return CreateEvent(nullptr); }

    bool EditSelected() override {
        const std::vector<unsigned> selected = SelectedRows();
        return !selected.empty() && EditEvent(selected.front());
    }

    bool DuplicateSelected() override {
        const std::vector<unsigned> selected = SelectedRows();
        const Event* original = selected.empty() ? nullptr : EventAt(selected.front());
        if (original == nullptr) {
            return false;
        }
        Event copy(*original);
        copy.name += _(" (copy)").ToStdWstring();
        return CreateEvent(&copy);
    }

    bool DeleteSelected() override {
        Config* config = GetConfig();
        if (config == nullptr) {
            return false;
        }
        for (const std::wstring& name : SelectedNames()) {
            config->DeleteEvent(name);
        }
        Rebuild();
        NotifyChanged();
        return true;
    }

    // Every event, also those the search hides.
    bool EnableAll(bool enable) override {
        if (Config* config = GetConfig()) {
            config->EnableAllEvents(enable);
        }
        if (m_owner != nullptr) {
            m_owner->Refresh(false);
        }
        NotifyChanged();
        return true;
    }

    bool Import(const wxString& path) override {
        m_lastImport = ImportCount();
        Config* config = GetConfig();
        if (config == nullptr) {
            return false;
        }
        ImportCounts counts;
        const ImportOutcome outcome = ImportExchangeFile(path.utf8_string(), *config, counts);
        if (outcome == ImportOutcome::cancelled) {
            m_lastImport.cancelled = true;  // the list stays as it was
            return false;
        }
        if (outcome == ImportOutcome::failed) {
            const wchar_t* reason = config->GetLastError();
            m_lastImport.error = reason != nullptr ? wxString(reason) : wxString();
            return false;
        }
        m_lastImport.added = static_cast<int>(counts.added);
        m_lastImport.invalid = counts.invalid;
        m_lastImport.leftOut = counts.leftOut;
        m_lastImport.full = config->GetEvents().size() >= static_cast<size_t>(kMaxEvents);
        m_lastImport.limit = kMaxEvents;
        Rebuild();
        NotifyChanged();
        return true;
    }

    bool ExportAll(const wxString& path) override {
        Config* config = GetConfig();
        return config != nullptr && config->Save(path.utf8_string());
    }

    bool ExportSelected(const wxString& path) override {
        Config* config = GetConfig();
        return config != nullptr && config->Export(path.utf8_string(), SelectedNames());
    }

    void SetFilterText(const wxString& text) override {
        if (text != m_searchText) {
            m_searchText = text;
            Rebuild();
        }
    }

    void GetValueByRow(wxVariant& variant, unsigned int row, unsigned int column) const override {
        const Event* found = EventAt(row);
        if (found == nullptr || column >= GetColumnCount()) {
            return;
        }
        const Event& event = *found;
        if (column == 0) {
            variant = event.enable;
        } else if (column == 2) {
            SeverityIconText(event.severity, variant);
        } else {
            variant = TextOf(event, column);
        }
    }

    // Only the enable box of an existing row; the rows stay as they are.
    bool SetValueByRow(const wxVariant& variant, unsigned int row, unsigned int column) override {
        if (row >= m_rows.size() || column != 0) {
            return false;
        }
        if (Config* config = GetConfig()) {
            config->EnableEvent(m_rows[row], variant.GetBool());
        }
        if (m_owner != nullptr) {
            m_owner->Refresh(false);
        }
        NotifyChanged();
        return true;
    }

    bool Sort(int modelColumn, bool descending) override {
        if (modelColumn < 0) {
            return false;
        }
        const unsigned column = static_cast<unsigned>(modelColumn);
        std::vector<const std::wstring*> names;
        names.reserve(m_rows.size());
        for (const std::wstring& name : m_rows) {
            names.push_back(&name);
        }
        SortRowsByText<const std::wstring>(names, descending, [this, column](const std::wstring* name) {
            const Event* event = FindEvent(*name);
            return event != nullptr ? TextOf(*event, column) : wxString();
        });
        std::vector<std::wstring> sorted;
        sorted.reserve(names.size());
        for (const std::wstring* name : names) {
            sorted.push_back(*name);
        }
        m_rows.swap(sorted);
        return true;
    }

    // Refills the rows from the configuration under the search text (names
    // containing it, case-sensitive), sorted as before.
    void Rebuild() {
        m_rows.clear();
        if (Config* config = GetConfig()) {
            for (const Event* event : config->GetEvents()) {
                if (m_searchText.empty() || wxString(event->name).Find(m_searchText) != wxNOT_FOUND) {
                    m_rows.push_back(event->name);
                }
            }
        }
        Reset(static_cast<unsigned>(m_rows.size()));
        ApplySort();
    }

    // The editor loop: the dialog until the configuration takes the event or the
    // user cancels; true when the configuration changed. A new event is enabled.
    bool CreateEvent(const Event* templateEvent) {
        return RunEditor(GetTexts().createTitle, templateEvent != nullptr ? *templateEvent : DefaultEvent(),
                         nullptr);
    }
    // Keeps the row's enable flag.
    bool EditEvent(unsigned row) {
        const Event* event = EventAt(row);
        return event != nullptr && RunEditor(GetTexts().editTitle, *event, event);
    }

    // The names of the rows' events.
    const std::vector<std::wstring>& GetRows() const { return m_rows; }
    // The event of row as the configuration holds it now; null past the rows and
    // when the configuration no longer holds it.
    const Event* EventAt(unsigned row) const { return row < m_rows.size() ? FindEvent(m_rows[row]) : nullptr; }

protected:
    // The translated texts of one kind of event.
    struct Texts {
        wxString createTitle;
        wxString editTitle;
        wxString createFailed;
        wxString editFailed;
    };

    explicit ConfigEventListModel(DataViewCtrlEx* owner) : EventListModel(owner) {}

    // The cells every kind shares: 0 "1" or "0", 1 the name, 2 the severity's name;
    // empty for the other columns.
    static wxString CommonCellText(const Event& event, unsigned column) {
        switch (column) {
            case 0:
                return event.enable ? "1" : "0";
            case 1:
                return event.name;
            case 2:
                return SeverityText(event.severity);
            default:
                return wxString();
        }
    }

    // The configuration asked at each use; null without a configuration manager.
    virtual Config* GetConfig() const = 0;
    virtual const Event& DefaultEvent() const = 0;
    virtual Texts GetTexts() const = 0;
    // The text of a cell, on which rows sort.
    virtual wxString TextOf(const Event& event, unsigned column) const = 0;
    // Writes the dialog's values into event (its enable flag is kept).
    virtual void ReadDialog(const Dialog& dialog, Event& event) const = 0;

    std::vector<std::wstring> SelectedNames() const {
        std::vector<std::wstring> names;
        for (unsigned row : SelectedRows()) {
            if (row < m_rows.size()) {
                names.push_back(m_rows[row]);
            }
        }
        return names;
    }

    std::vector<std::wstring> m_rows;  // names

private:
    const Event* FindEvent(const std::wstring& name) const {
        if (const Config* config = GetConfig()) {
            for (const Event* event : config->GetEvents()) {
                if (event->name == name) {
                    return event;
                }
            }
        }
        return nullptr;
    }

    wxWindow* DialogParent() const { return m_owner != nullptr ? m_owner->GetParent() : nullptr; }

    bool RunEditor(const wxString& title, const Event& start, const Event* edited) {
        Config* config = GetConfig();
        if (config == nullptr) {
            return false;
        }
        // Read before the dialog: the row's record may be replaced.
        const std::wstring oldName = edited != nullptr ? edited->name : std::wstring();
        const bool oldEnable = edited != nullptr ? edited->enable : true;
        Dialog dialog(DialogParent(), title, &start);
        bool changed = false;
        while (dialog.ShowModal() == wxID_OK) {
            Event event;
            event.enable = oldEnable;
            ReadDialog(dialog, event);
            if (edited != nullptr ? config->ModifyEvent(oldName, event) : config->AddEvent(event)) {
                changed = true;
                Rebuild();
                break;
            }
            ShowMessageBox(DialogParent(), wxString(config->GetLastError()),
                           edited != nullptr ? GetTexts().editFailed : GetTexts().createFailed,
                           wxOK | wxICON_ERROR);
        }
        if (changed) {
            NotifyChanged();
        }
        return changed;
    }
};
