/*
 * Supplies what the generic event list needs to work on packet events: their configuration, dialog
 * titles, cell texts and file type. The configuration is looked up anew at each call and is null
 * while there is no configuration manager.
 */
#include "gui/events/PktEventListModel.h"

#include <wx/intl.h>

#include "gui/kit/GuiConfig.h"
#include "probecore/include/IConfigManager.h"

IPktEventConfig* PktEventConfig() {
    IConfigManager* manager = GetConfigManager();
    return manager != nullptr ? manager->GetPktEventConfig() : nullptr;
}

PktEventListModel::PktEventListModel(DataViewCtrlEx* owner) : ConfigEventListModel(owner) {
    // In this body virtual calls already reach the overrides below; from the base's constructor
    // they would not.
    Rebuild();
}

IPktEventConfig* PktEventListModel::GetConfig() const {
    return PktEventConfig();
}

PktEventListModel::Texts PktEventListModel::GetTexts() const {
    return {_("Create Packet Event"), _("Edit Packet Event"), _("Create packet event failed"),
            _("Edit packet event failed")};
}

wxString PktEventListModel::CellText(const PacketEvent& event, unsigned column) {
    switch (column) {
        case 3:
            return LayerText(static_cast<uint32_t>(event.belongsTo));
        case 4:
            return ActionKindText(event.actionKind, event.action);
        // Columns other than layer and action are left to the text shared by the event lists.
        default:
            return CommonCellText(event, column);
    }
}

wxString PktEventListModel::GetFileWildcard() const {
    return _("Packet event config file(*.pevt)|*.pevt");
}
