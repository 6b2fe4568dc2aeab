#pragma once

// The drop button at the start of a Notebook's tab strip (NB_DROP_BUTTON): its
// menu lists every tab, the selected one checked, and choosing one selects that
// tab with notification.

#include "gui/kit/DropButtonBase.h"

class wxTabContainer;

class DropButton : public DropButtonBase {
public:
    // strip: the tabs listed (not owned; the strip creates the button as its child).
    DropButton(wxWindow* parent, wxTabContainer* strip);

    size_t GetItemCount() const override;
    wxString GetItemText(size_t index) const override;
    bool IsItemSelected(size_t index) const override;
    void OnItemChosen(wxCommandEvent& event) override;

private:
    wxTabContainer* m_strip;
};
