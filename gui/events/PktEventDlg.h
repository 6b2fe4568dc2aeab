#pragma once

// The modal editor of one packet event: name, severity, layer, action and the
// tree of rules a packet must match. It reads the given event (or the default
// event) while it is built and never changes it nor the configuration; after OK
// the caller takes the result with GetPacketEvent and stores it. The rule tree
// editor comes from the filter folder through the dialog seam. GUI thread; modal.

#include <wx/dialog.h>

#include "gui/base/DialogSeam.h"
#include "probecore/include/IPktEventConfig.h"

class ActionPickerCtrl;
class PacketEvent;
class wxBitmapComboBox;
class wxChoice;
class wxTextCtrl;

class PktEventDlg : public wxDialog {
public:
    enum { ID_COPY_FROM_FILTER = 6099 };
    static constexpr int kMaxName = int(IPktEventConfig::kMaxNameLength);

    // event: only read; null for the default event.
    PktEventDlg(wxWindow* parent, const wxString& title, const PacketEvent* event);

    // Name length, the action picker's check, at least one rule.
    bool Validate() override;
    // Writes the edited values into out (its rules are replaced by copies, its
    // enable flag is kept).
    void GetPacketEvent(PacketEvent& out) const;

    // The event a new packet event starts from: made at the first use, kept until exit.
    static const PacketEvent& DefaultEvent();

    // Replaces the rules by those of a saved filter chosen in the filter picker.
    void CopyFromFilter();

    wxTextCtrl* GetNameText() const { return m_nameText; }
    wxBitmapComboBox* GetSeverityBox() const { return m_severity; }
    wxChoice* GetLayerChoice() const { return m_layer; }
    ActionPickerCtrl* GetActionPicker() const { return m_picker; }
    const RuleEditorParts& GetRuleEditor() const { return m_rules; }

private:
    wxString m_name;
    wxTextCtrl* m_nameText = nullptr;
    wxBitmapComboBox* m_severity = nullptr;
    wxChoice* m_layer = nullptr;
    ActionPickerCtrl* m_picker = nullptr;
    RuleEditorParts m_rules;
};
