/*
 * Fills the base class's drop-down menu from the tab strip, asking the strip anew on each call, so
 * item index, menu id and tab index are one number. With a null strip the count is 0 and no menu
 * drops.
 */
#include "gui/kit/DropButton.h"

#include "gui/kit/CustomTab.h"
#include "gui/kit/TabContainer.h"

DropButton::DropButton(wxWindow* parent, wxTabContainer* strip) : DropButtonBase(parent), m_strip(strip) {}

size_t DropButton::GetItemCount() const {
    return m_strip != nullptr ? m_strip->GetTabsCount() : 0;
}

wxString DropButton::GetItemText(size_t index) const {
    CustomTab* tab = m_strip != nullptr ? m_strip->GetTabAt(index) : nullptr;
    return tab != nullptr ? tab->GetText() : wxString();
}

bool DropButton::IsItemSelected(size_t index) const {
    CustomTab* tab = m_strip != nullptr ? m_strip->GetTabAt(index) : nullptr;
    // The null test keeps an index without a tab from matching a null selection.
    return tab != nullptr && tab == m_strip->GetSelection();
}

void DropButton::OnItemChosen(wxCommandEvent& event) {
    if (m_strip != nullptr && event.GetId() >= 0) {
        m_strip->SetSelection(m_strip->GetTabAt(event.GetId()), true);
    }
}
