#pragma once

// What the name item editor edits, checks and writes, without a window: the kind
// of address, the address and name texts as their fields show them, the colour,
// and in edit mode the address the entry had when the editor opened (the key the
// table modifies it under). GUI thread (texts are translated when made).

#include <wx/string.h>

#include <cstdint>
#include <optional>

#include "probecore/include/INameTable.h"

// The longest name an entry may carry.
constexpr int kMaxEntryNameLength = int(kMaxEntryNameChars);

class NameItemForm {
public:
    enum Field { FIELD_ADDRESS, FIELD_NAME };
    struct Refusal {
        wxString caption;  // empty for a field check (the validator's own box)
        wxString message;
        Field field = FIELD_ADDRESS;
    };

    // From an entry (a copy; null starts with the kind's default address, "Untitled" and black).
    NameItemForm(const EntryName* entry, EntryNameType kind, bool editMode);

    // The Type choice: the kind changes and the address becomes its default text.
    void ChooseKind(EntryNameType kind);
    EntryNameType Kind() const { return m_kind; }
    bool IsEditMode() const { return m_editMode; }
    // The expression the address field is checked with, for the current kind.
    wxString AddressRegex() const;
    static wxString NameMessage();
    static wxString DefaultAddress(EntryNameType kind);

    // The field checks in the editor's order: address before name.
    std::optional<Refusal> Check() const;
    // Writes the entry into the table: ModifyEntry in edit mode, AddEntry without
    // replace otherwise. A refusal carries the table's last error under "Edit
    // failed" or "Add failed"; the table is unchanged then.
    std::optional<Refusal> Apply(INameTable& table) const;

    wxString address;
    wxString name;
    uint32_t colour = 0;  // 0x00RRGGBB

private:
    EntryNameType m_kind;
    bool m_editMode;
    std::wstring m_oldAddress;
};
