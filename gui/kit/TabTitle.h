#pragma once

// A clickable category button with a soft two-colour gradient that follows hover,
// press and selection. A completed click (press and release inside) on a button
// that is not selected sends TabTitleClicked (a command event with the button's
// id, the button as object and 0 as integer) through its own handler, so it
// reaches the parents. GUI thread only.

#include <wx/bitmap.h>
#include <wx/panel.h>

wxDECLARE_EVENT(TabTitleClicked, wxCommandEvent);

class TabTitle : public wxPanel {
public:
    TabTitle(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
             const wxSize& size = wxDefaultSize, long style = wxBORDER_NONE);

    // Repaints when the value changes.
    void SetSelected(bool selected);
    bool IsSelected() const { return m_selected; }
    wxString GetTitle() const { return m_text; }
    void SetTitle(const wxString& title) { m_text = title; }
    // The icon; an invalid bitmap shows none.
    void SetBitmap(const wxBitmap& bitmap) { m_bitmap = bitmap; }

protected:
    // (60, 30).
    wxSize DoGetBestSize() const override;

private:
    void OnPaint(wxPaintEvent& event);
    void OnEraseBackground(wxEraseEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnEnter(wxMouseEvent& event);
    void OnLeave(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void OnSize(wxSizeEvent& event);

    wxString m_text;
    wxBitmap m_bitmap;
    bool m_selected = false;
    bool m_hovered = false;
    bool m_pressed = false;
};
