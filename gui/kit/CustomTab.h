#pragma once

// One tab of a Notebook's strip (its parent, a wxTabContainer), standing for one
// page window (not owned). Owner-drawn with the system colours and font: icon,
// text shortened to fit, and on the selected tab a close button (NB_CLOSE_BUTTON).
// On a vertical strip the face is painted lying on its side (turned
// counter-clockwise on the left, clockwise on the right). Left click selects,
// dragging reorders (unless NB_NO_DRAG), the close button or a middle click
// (NB_MIDDLE_CLICK_CLOSES) queue a TabCloseRequest, a right click selects without
// events. GUI thread only.

#include <wx/bitmap.h>
#include <wx/panel.h>

class wxTabContainer;

class CustomTab : public wxPanel {
public:
    CustomTab(wxTabContainer* strip, wxWindowID id, const wxString& text, const wxBitmap& bitmap,
              bool selected, int orientation, long style);
    ~CustomTab() override;

    // Sets the flag only; whoever changes it refreshes the tab.
    void SetSelected(bool selected) { m_selected = selected; }
    bool IsSelected() const { return m_selected; }
    const wxString& GetText() const { return m_text; }
    const wxBitmap& GetBitmap() const { return m_bitmap; }
    wxWindow* GetPage() const { return m_page; }
    void SetPage(wxWindow* page) { m_page = page; }
    // Where a left press counts as a press on the close button (client
    // coordinates); empty until painted with NB_CLOSE_BUTTON.
    const wxRect& GetCloseRect() const { return m_closeRect; }

    // The tab's length along the strip and its thickness across it, in pixels.
    int CalcTabWidth() const;
    int CalcTabHeight() const;

    // Event handlers.
    virtual void OnPaint(wxPaintEvent& event);
    virtual void OnEraseBackground(wxEraseEvent& event);
    virtual void OnLeftDown(wxMouseEvent& event);
    virtual void OnEnterWindow(wxMouseEvent& event);
    virtual void OnLeaveWindow(wxMouseEvent& event);
    virtual void OnMotion(wxMouseEvent& event);
    virtual void OnLeftUp(wxMouseEvent& event);
    virtual void OnMiddleDown(wxMouseEvent& event);
    virtual void OnRightDown(wxMouseEvent& event);

private:
    wxTabContainer* Strip() const;
    void QueueCloseRequest();
    // Moves the dragged tab to the tab under point (client coordinates) once the
    // pointer has entered it.
    void FollowDrag(const wxPoint& point);

    wxString m_text;
    wxBitmap m_bitmap;
    bool m_selected;
    int m_margin = 6;
    int m_vMargin = 6;
    int m_orientation;
    wxWindow* m_page = nullptr;
    bool m_leftDown = false;
    bool m_hovered = false;
    wxRect m_closeRect;
    wxBitmap m_closeBitmap;
    wxBitmap m_closePressedBitmap;
    long m_style;
    int m_closeState = 0;  // 1 while the close button is pressed
    int m_closeSpacing = 3;
    // While this tab is dragged: the tab last under the pointer (compared only).
    const CustomTab* m_dragOver = nullptr;
};
