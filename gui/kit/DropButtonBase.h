#pragma once

// A small arrow button that drops a menu of items, the selected ones checked.
// Subclasses say what the items are and what choosing one does. The menu exists
// only while it is shown. GUI thread only.

#include <wx/bitmap.h>
#include <wx/panel.h>

class DropButtonBase : public wxPanel {
public:
    explicit DropButtonBase(wxWindow* parent);

    virtual size_t GetItemCount() const = 0;
    virtual wxString GetItemText(size_t index) const = 0;
    virtual bool IsItemSelected(size_t index) const = 0;
    // The menu entry chosen: its id is the item's index.
    virtual void OnItemChosen(wxCommandEvent& event) = 0;

protected:
    // Drops the menu just under the button's left corner; nothing without items.
    void OnLeftDown(wxMouseEvent& event);
    void OnPaint(wxPaintEvent& event);

    wxBitmap m_arrowBitmap;
};
