/*
 * Holds an entry's values while they are edited, checks them and turns them into one table call.
 * The kind selects the default address, the expression for checking and the list written to, while
 * the old address stays fixed as the key for a modification.
 */
#include "gui/options/NameItemForm.h"

#include <wx/intl.h>

#include "gui/base/EditorHelpers.h"
#include "gui/base/NameValidator.h"

// A kind other than ENTRY_NAME_PHYSICAL is taken as ENTRY_NAME_IP, so m_kind holds one of these
// two.
NameItemForm::NameItemForm(const EntryName* entry, EntryNameType kind, bool editMode)
    : m_kind(kind == ENTRY_NAME_PHYSICAL ? ENTRY_NAME_PHYSICAL : ENTRY_NAME_IP), m_editMode(editMode) {
    if (entry != nullptr) {
        address = entry->entry;
        name = entry->name;
        // Drops the top byte: 0xFF102030 becomes 0x102030.
        colour = entry->color & 0xFFFFFF;
        m_oldAddress = entry->entry;
    } else {
        address = DefaultAddress(m_kind);
        name = "Untitled";
    }
}

wxString NameItemForm::DefaultAddress(EntryNameType kind) {
    // AddressType 1 is MAC, 2 IPv4.
    return DefaultAddressText(kind == ENTRY_NAME_PHYSICAL ? 1 : 2);
}

void NameItemForm::ChooseKind(EntryNameType kind) {
    m_kind = kind == ENTRY_NAME_PHYSICAL ? ENTRY_NAME_PHYSICAL : ENTRY_NAME_IP;
    // Name and colour survive a change of kind.
    address = DefaultAddress(m_kind);
}

wxString NameItemForm::AddressRegex() const {
    return m_kind == ENTRY_NAME_PHYSICAL ? MacAddressRegex() : Ipv4AddressRegex();
}

wxString NameItemForm::NameMessage() {
    return wxString::Format(_("The length of name should be 1 - %d."), kMaxEntryNameLength);
}

std::optional<NameItemForm::Refusal> NameItemForm::Check() const {
    if (!MatchesWhole(AddressRegex(), address)) {
        return Refusal{wxString(), _("Address format invalid!"), FIELD_ADDRESS};
    }
    // The check an import applies too.
    const wxString why = NameRefusalMessage(name.ToStdWstring(), static_cast<size_t>(kMaxEntryNameLength), NameMessage());
    if (!why.empty()) {
        return Refusal{wxString(), why, FIELD_NAME};
    }
    return std::nullopt;
}

std::optional<NameItemForm::Refusal> NameItemForm::Apply(INameTable& table) const {
    const EntryName item{address.ToStdWstring(), name.ToStdWstring(), colour};
    // The old address finds the entry even when the user has changed the address itself.
    const ResultCode result =
        m_editMode ? table.ModifyEntry(m_kind, m_oldAddress, item) : table.AddEntry(m_kind, item, false);
    if (result == RESULT_OK) {
        return std::nullopt;
    }
    // A refusal by the table is attributed to the address field, whatever its cause.
    return Refusal{m_editMode ? _("Edit failed") : _("Add failed"), wxString(table.GetLastError()), FIELD_ADDRESS};
}
