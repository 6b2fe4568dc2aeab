/*
 * Keeps a strip of tabs, one of which is normally selected, and tells the parent Notebook about
 * page changes and closings. The order in m_tabsSizer is the order on screen, and a tab's position
 * there is the index sent in events. m_history lists the tabs that have been selected, latest
 * first, and decides which one follows a closed tab. When the strip is too narrow, tabs at its
 * start are hidden in the sizer until the wanted one fits; ResizeTabs brings them back when there
 * is room.
 */
#include "gui/kit/TabContainer.h"

#include <wx/dcbuffer.h>
#include <wx/settings.h>

#include "gui/kit/CustomTab.h"
#include "gui/kit/DropButton.h"
#include "gui/kit/Notebook.h"
#include "gui/kit/NotebookEvent.h"
#include "gui/kit/NotebookStyle.h"
#include "gui/kit/TabDrawing.h"

wxTabContainer::wxTabContainer(wxWindow* parent, wxWindowID id, int orientation, long style)
    : m_orientation(orientation), m_style(style) {
    // OnPaint's wxAutoBufferedPaintDC requires this style.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Create(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE);
    const bool vertical = IsVerticalOrientation(orientation);
    auto* mainSizer = new wxBoxSizer(vertical ? wxVERTICAL : wxHORIZONTAL);
    m_tabsSizer = new wxBoxSizer(vertical ? wxVERTICAL : wxHORIZONTAL);
    // The button goes into the outer sizer, not among the tabs, so it does not count in tab
    // indices.
    if (style & NB_DROP_BUTTON) {
        auto* button = new DropButton(this, this);
        mainSizer->Add(button, 0, wxALL | (vertical ? wxALIGN_CENTER_HORIZONTAL : wxALIGN_CENTER_VERTICAL), 2);
    }
    mainSizer->Add(m_tabsSizer, 1, wxEXPAND);
    SetSizer(mainSizer);

    Bind(wxEVT_PAINT, &wxTabContainer::OnPaint, this);
    Bind(wxEVT_ERASE_BACKGROUND, &wxTabContainer::OnEraseBackground, this);
    Bind(wxEVT_SIZE, &wxTabContainer::OnSize, this);
    Bind(wxEVT_LEFT_DCLICK, &wxTabContainer::OnLeftDClick, this);
}

Notebook* wxTabContainer::GetNotebook() const {
    return dynamic_cast<Notebook*>(GetParent());
}

int wxTabContainer::TabFlags() const {
    // The border is put on the two sides across the strip, so neighbouring tabs touch each other.
    return IsVerticalOrientation(m_orientation) ? (wxLEFT | wxRIGHT) : (wxTOP | wxBOTTOM);
}

// Handled synchronously; false means a handler vetoed. Without a Notebook parent nothing is sent
// and the answer is true, so callers carry on.
bool wxTabContainer::SendPageEvent(wxEventType type, int id, int selection, int oldSelection) {
    Notebook* notebook = GetNotebook();
    if (notebook == nullptr) {
        return true;
    }
    NotebookEvent event(type, id, selection, oldSelection);
    event.SetEventObject(notebook);
    notebook->GetEventHandler()->ProcessEvent(event);
    return event.IsAllowed();
}

CustomTab* wxTabContainer::GetSelection() const {
    for (wxSizerItem* item : m_tabsSizer->GetChildren()) {
        auto* tab = dynamic_cast<CustomTab*>(item->GetWindow());
        if (tab != nullptr && tab->IsSelected()) {
            return tab;
        }
    }
    return nullptr;
}

CustomTab* wxTabContainer::GetTabAt(size_t index) const {
    if (index >= m_tabsSizer->GetItemCount()) {
        return nullptr;
    }
    return dynamic_cast<CustomTab*>(m_tabsSizer->GetItem(index)->GetWindow());
}

int wxTabContainer::TabToIndex(const CustomTab* tab) const {
    if (tab == nullptr) {
        return -1;
    }
    int index = 0;
    // Pointers are only compared: a tab already destroyed is simply not found.
    for (wxSizerItem* item : m_tabsSizer->GetChildren()) {
        if (item->GetWindow() == static_cast<const wxWindow*>(tab)) {
            return index;
        }
        ++index;
    }
    return -1;
}

size_t wxTabContainer::GetTabsCount() const {
    return m_tabsSizer->GetItemCount();
}

// Removes earlier entries first, so that a tab stands in the history once.
static void MoveToFront(wxArrayPtrVoid& history, CustomTab* tab) {
    while (history.Index(tab) != wxNOT_FOUND) {
        history.Remove(tab);
    }
    history.Insert(tab, 0);
}

void wxTabContainer::AddTab(CustomTab* tab) {
    int oldIndex = 0;
    // The first tab is selected even if the caller did not ask for it, so that a filled strip
    // starts with a selection.
    if (!tab->IsSelected() && GetTabsCount() == 0) {
        tab->SetSelected(true);
        m_history.Insert(tab, 0);
    }
    // Read before the new tab enters the sizer, so this is the old selection even when the new tab
    // already carries the selected flag.
    CustomTab* previous = GetSelection();
    m_tabsSizer->Add(tab, 0, TabFlags(), 3);
    if (tab->IsSelected() && previous != nullptr && previous != tab) {
        previous->SetSelected(false);
        previous->Refresh();
        oldIndex = TabToIndex(previous);
    }
    m_tabsSizer->Layout();
    if (tab->IsSelected()) {
        EnsureVisible(tab);
        MoveToFront(m_history, tab);
        // An unselected tab is added without an event. With no previous selection the old index is
        // sent as 0.
        if (Notebook* notebook = GetNotebook()) {
            SendPageEvent(NotebookPageChanged, notebook->GetId(), TabToIndex(tab), oldIndex);
        }
    }
}

void wxTabContainer::SetSelection(CustomTab* tab, bool notify) {
    if (tab == nullptr) {
        return;
    }
    if (tab->GetPage() != nullptr) {
        tab->GetPage()->SetFocus();
    }
    CustomTab* current = GetSelection();
    const int index = TabToIndex(tab);
    const int oldIndex = TabToIndex(current);
    // A veto leaves the shown page, the selected tab and the history as they were. With notify off
    // neither this question nor the later changed event is sent.
    if (notify && !SendPageEvent(NotebookPageChanging, GetId(), index, oldIndex)) {
        return;
    }
    if (Notebook* notebook = GetNotebook()) {
        notebook->ShowPage(tab->GetPage());
    }
    if (current != nullptr) {
        // Cleared before the new tab is set: when the current tab is selected again both are the
        // same object, and the reverse order would leave it unselected.
        current->SetSelected(false);
        current->Refresh();
    }
    tab->SetSelected(true);
    EnsureVisible(tab);
    tab->Refresh();
    if (tab->GetPage() != nullptr) {
        tab->GetPage()->SetFocus();
    }
    MoveToFront(m_history, tab);
    if (notify) {
        Notebook* notebook = GetNotebook();
        SendPageEvent(NotebookPageChanged, notebook != nullptr ? notebook->GetId() : GetId(), index, oldIndex);
    }
}

void wxTabContainer::DeletePage(CustomTab* tab, bool deletePage, bool notify) {
    if (tab == nullptr) {
        return;
    }
    // Taken while the tab is still in the sizer; after Detach it could no longer be found for the
    // closed event.
    const int index = TabToIndex(tab);
    if (notify && !SendPageEvent(NotebookPageClosing, GetId(), index, -1)) {
        return;
    }
    Notebook* notebook = GetNotebook();
    // Detach only takes the tab out of the layout and fails for a tab that is not in this strip,
    // in which case neither tab nor page is destroyed.
    if (m_tabsSizer->Detach(tab)) {
        // The tab must leave the history before a successor is chosen, or it could be picked
        // itself. With a history of C, A, B, closing C selects A; with an empty history the first
        // tab in the strip is taken.
        while (m_history.Index(tab) != wxNOT_FOUND) {
            m_history.Remove(tab);
        }
        if (m_draggedTab == tab) {
            m_draggedTab = nullptr;
        }
        CustomTab* next = nullptr;
        if (!m_history.IsEmpty() && m_history[0] != nullptr) {
            next = static_cast<CustomTab*>(m_history[0]);
        } else {
            next = GetTabAt(0);
        }
        if (GetParent() != nullptr && next != nullptr) {
            // Always notifies, even when the closing itself was asked to be silent.
            SetSelection(next, true);
        }
        wxWindow* page = tab->GetPage();
        if (page != nullptr) {
            if (notebook != nullptr) {
                notebook->GetSizer()->Detach(page);
            }
            // Otherwise the page is only taken out of the notebook's sizer and lives on.
            if (deletePage) {
                page->Destroy();
            }
        }
        tab->Destroy();
    }
    m_tabsSizer->Layout();
    if (notebook != nullptr) {
        notebook->Layout();
    }
    if (notify) {
        SendPageEvent(NotebookPageClosed, GetId(), index, -1);
    }
}

void wxTabContainer::OnDeleteTab(wxCommandEvent& event) {
    // The request was queued: only a tab still in the strip is closed.
    for (size_t i = 0; i < GetTabsCount(); ++i) {
        CustomTab* tab = GetTabAt(i);
        // The event's object is only compared, not used, so a request for a tab that is already
        // gone finds no match.
        if (tab != nullptr && static_cast<wxObject*>(tab) == event.GetEventObject()) {
            DeletePage(tab, true, true);
            return;
        }
    }
}

bool wxTabContainer::IsTabVisible(CustomTab* tab, bool fully) const {
    if (TabToIndex(tab) < 0 || !m_tabsSizer->IsShown(tab)) {
        return false;
    }
    const int stripWidth = GetClientSize().x;
    const int x = tab->GetPosition().x;
    // The tab's own width: a box sizer squeezes the tabs that run past its end
    // (down to nothing) instead of letting them stick out.
    const int width = tab->GetMinSize().x;
    if (x > stripWidth) {
        return false;
    }
    // In a strip 300 wide, a tab at 250 with a width of 80 ends at 330 and is not fully visible. A
    // tab as wide as the strip or wider can never fit, so it counts as visible once it starts
    // inside.
    return !(fully && stripWidth > width && x + width > stripWidth);
}

void wxTabContainer::EnsureVisible(CustomTab* tab) {
    if (IsTabVisible(tab, true)) {
        ResizeTabs();
        return;
    }
    Freeze();
    // Starts from all tabs shown, then hides from the front until the tab fits. With tabs 100
    // wide, a strip of 250 and index 3 wanted, hiding tabs 0 and 1 moves it from 300 to 100. The
    // loop stops before the tab's own index, so the tab itself is not hidden.
    for (size_t i = 0; i < m_tabsSizer->GetItemCount(); ++i) {
        m_tabsSizer->Show(i, true);
    }
    m_tabsSizer->Layout();
    const int index = TabToIndex(tab);
    for (int i = 0; i < index; ++i) {
        if (!m_tabsSizer->GetItem(i)->IsWindow()) {
            continue;
        }
        m_tabsSizer->Hide(i);
        // Positions change only in a layout, and the test below reads them.
        m_tabsSizer->Layout();
        if (IsTabVisible(tab, true)) {
            ResizeTabs();
            break;
        }
    }
    Thaw();
}

void wxTabContainer::ResizeTabs() {
    const int count = static_cast<int>(m_tabsSizer->GetItemCount());
    if (count == 0) {
        return;
    }
    Freeze();
    int first = -1;
    int last = -1;
    for (int i = 0; i < count; ++i) {
        if (m_tabsSizer->GetItem(i)->IsShown()) {
            if (first < 0) {
                first = i;
            }
            last = i;
        }
    }
    // Even a single shown tab gets the hidden ones before it back when they fit.
    if (first > 0) {
        CustomTab* lastShown = GetTabAt(last);
        // Goes backwards from the first shown tab, showing one more at a time. With tabs 100 wide,
        // a strip of 300 and tabs 2 and 3 shown, tab 1 comes back because tab 3 then ends at
        // exactly 300; tab 0 would push it to 400 and is hidden again.
        for (int i = first; i >= 0; --i) {
            const bool wasHidden = !m_tabsSizer->GetItem(i)->IsShown();
            m_tabsSizer->Show(i, true);
            m_tabsSizer->Layout();
            // The last shown tab is tested too, because each tab brought back pushes the later
            // ones along.
            if (IsTabVisible(GetTabAt(i), true) && IsTabVisible(lastShown, true)) {
                continue;
            }
            // What did not fit goes again: the shown tabs must fit the strip.
            if (wasHidden) {
                m_tabsSizer->Hide(i);
                m_tabsSizer->Layout();
            }
            break;
        }
    }
    Thaw();
    Refresh();
}

// Puts the dragged tab in the target's place: of A, B, C, D, dragging A onto C gives B, C, A, D,
// and dragging D onto B gives A, D, B, C. Both indices are checked before the detach, so a failed
// lookup leaves the strip unchanged. Selection and history stay, and no event is sent.
void wxTabContainer::MoveDraggedTab(CustomTab* target) {
    if (m_draggedTab == nullptr || target == m_draggedTab) {
        return;
    }
    const int targetIndex = TabToIndex(target);
    const int draggedIndex = TabToIndex(m_draggedTab);
    if (targetIndex < 0 || draggedIndex < 0) {
        return;
    }
    Freeze();
    m_tabsSizer->Detach(m_draggedTab);
    // Read again, since detaching a tab in front of the target moves the target down by one.
    const int current = TabToIndex(target);
    if (targetIndex < draggedIndex) {
        m_tabsSizer->Insert(current, m_draggedTab, 0, TabFlags(), 3);
    } else if (current + 1 == static_cast<int>(GetTabsCount())) {
        m_tabsSizer->Add(m_draggedTab, 0, TabFlags(), 3);
    } else {
        m_tabsSizer->Insert(current + 1, m_draggedTab, 0, TabFlags(), 3);
    }
    Thaw();
    m_tabsSizer->Layout();
}

void wxTabContainer::OnPaint(wxPaintEvent&) {
    // Into the toolkit's own buffer: a buffer of ours is copied back scaled by its
    // size, which for an empty client area (a frame shrinking for a moment) is no
    // number, and the toolkit refuses the whole window's drawing.
    wxAutoBufferedPaintDC dc(this);
    const wxSize size = GetClientSize();
    const int w = size.x;
    const int h = size.y;
    const wxRect r(0, 0, w, h);
    const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    const wxColour shadow = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW);
    if (GetTabsCount() == 0) {
        dc.SetPen(wxPen(face));
        dc.SetBrush(wxBrush(face));
        dc.DrawRectangle(r);
        return;
    }
    const wxColour outer = face;
    // Without the gradient style both colours are the same, so the gradient calls below give a
    // plain face-coloured strip.
    const wxColour inner = (m_style & NB_GRADIENT) ? LightenColour(shadow, 30) : face;
    switch (m_orientation) {
        case wxLEFT:
            DrawLinearGradient(dc, r, outer, inner, false);
            break;
        case wxRIGHT:
            DrawLinearGradient(dc, r, inner, outer, false);
            break;
        case wxTOP:
            DrawLinearGradient(dc, r, outer, inner, true);
            break;
        default:
            DrawLinearGradient(dc, r, inner, outer, true);
            break;
    }
    // Drawn before the page-side lines, which then replace the border along that edge.
    if (m_style & NB_BORDER) {
        dc.SetPen(wxPen(shadow));
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.DrawRectangle(r);
    }
    // Three face-coloured lines along the page side, then one shadow line: the
    // selected tab opens through them into its page.
    auto line = [&](int offset) {
        switch (m_orientation) {
            case wxLEFT:
                dc.DrawLine(w - 1 - offset, 0, w - 1 - offset, h);
                break;
            case wxRIGHT:
                dc.DrawLine(offset, 0, offset, h);
                break;
            case wxTOP:
                dc.DrawLine(0, h - 1 - offset, w, h - 1 - offset);
                break;
            default:
                dc.DrawLine(0, offset, w, offset);
                break;
        }
    };
    dc.SetPen(wxPen(face));
    for (int offset = 0; offset < 3; ++offset) {
        line(offset);
    }
    dc.SetPen(wxPen(shadow));
    line(3);
}

// Left empty because OnPaint covers the whole client area; erasing first would only flicker.
void wxTabContainer::OnEraseBackground(wxEraseEvent&) {}

void wxTabContainer::OnSize(wxSizeEvent& event) {
    // The tabs are measured against the new width: lay them out in it first (the
    // default handling would do it only after this handler).
    Layout();
    // After a widening, this lets hidden tabs at the start return.
    ResizeTabs();
    Refresh();
    event.Skip();
}

void wxTabContainer::OnLeftDClick(wxMouseEvent& event) {
    event.Skip();
}
