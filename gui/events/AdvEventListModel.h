#pragma once

// The "Advanced Events" list of the event manager: the events the live monitor's
// engine registered, each with the user's setting (enabled in place, edited in
// AdvEventDlg). Rows are event ids; the engine's registry is asked at each use,
// never kept, so an engine made or replaced meanwhile is never read through a
// stale pointer (a row whose event is gone reads as nothing). Without an engine
// the list is empty. Nothing is created, deleted or exchanged here. GUI thread.

#include <cstdint>
#include <vector>

#include "gui/events/EventListModel.h"

class AdvEventSetting;
class IAdvEventConfig;
class IRegisterMgr;
struct EventInfo;

class AdvEventListModel : public EventListModel {
public:
    // registry: empty for the live monitor's registry.
    using RegistrySource = std::function<IRegisterMgr*()>;
    explicit AdvEventListModel(DataViewCtrlEx* owner, RegistrySource registry = {});

    bool EditSelected() override;
    bool EnableAll(bool enable) override;
    void SetFilterText(const wxString& text) override;
    bool CanDelete() const override { return false; }
    bool CanDuplicate() const override { return false; }
    bool CanExportAll() const override { return false; }
    bool CanExportSelected() const override { return false; }
    bool CanImport() const override { return false; }

    void GetValueByRow(wxVariant& variant, unsigned int row, unsigned int column) const override;
    bool SetValueByRow(const wxVariant& variant, unsigned int row, unsigned int column) override;
    bool Sort(int modelColumn, bool descending) override;

    // The text of a cell, on which rows sort: 0 "1" or "0", 1 the event's name, 2 the
    // setting's severity, 3 the layer of the event's module, 4 the action; above 4 empty.
    static wxString CellText(const EventInfo& event, const AdvEventSetting& setting, unsigned column);
    // "Application Layer" for module 1000 and above, "Net/Transport Layer" for 500
    // to 999, "Physical Layer" below.
    static wxString EventLayerText(uint32_t eventId);

    // Refills the rows from the registry under the search text, sorted as before.
    void Rebuild();
    // Opens the editor on the row's event; true when the setting was stored.
    bool EditEvent(unsigned row);
    // The registered event of a row, null when the engine no longer has it.
    const EventInfo* GetEvent(unsigned row) const;
    bool HasEngine() const { return m_registry() != nullptr; }
    const std::vector<uint32_t>& GetRows() const { return m_rows; }

private:
    static IAdvEventConfig* Config();

    RegistrySource m_registry;
    std::vector<uint32_t> m_rows;  // event ids
};
