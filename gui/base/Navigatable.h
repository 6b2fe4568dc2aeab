#pragma once

// One selecting level of a page's tree of views: a page panel's notebook, the
// layered view, its navigation tree. A level knows which of its sub-views is
// shown (by index), shows one by index or by its translated name, and reports the
// user's moves up to the Navigator at the top of the page, which keeps the page's
// history. Paths list the deepest level first and the top level last: by index
// (std::vector<int>) or by name (std::vector<wxString>). GUI thread only.

#include <wx/string.h>

#include <vector>

class Navigatable {
public:
    // parent: the level above, null at the top of a page; not owned.
    explicit Navigatable(Navigatable* parent = nullptr) : m_parent(parent) {}
    Navigatable(const Navigatable&) = delete;
    Navigatable& operator=(const Navigatable&) = delete;
    virtual ~Navigatable() = default;

    // The shown sub-view changed. Default: tell the parent (nothing at the top).
    virtual void OnNavigated();
    // Index of the sub-view shown now, -1 when none.
    virtual int GetCurrentIndex() = 0;
    // Shows the sub-view of index; with notify false the level does not report the
    // change (no OnNavigated).
    virtual void SelectIndex(int index, bool notify) = 0;
    // Index of the sub-view with that translated name, -1 when none.
    virtual int FindIndex(const wxString& name) = 0;

    // Appends the navigation of the next sub-view; null where it has none. Not owned.
    void AddChild(Navigatable* child);
    // The child of index, null when there is none.
    Navigatable* GetChild(unsigned index) const;
    Navigatable* GetNavParent() const { return m_parent; }
    void SetNavParent(Navigatable* parent) { m_parent = parent; }

    // Appends the index path of what is shown, deepest level first; a level that
    // shows nothing adds nothing, and neither do the levels below it.
    void GetCurrentPath(std::vector<int>& path);
    // Shows the index path silently (no level reports the move).
    void NavigateByIndexPath(const std::vector<int>& path);
    // Shows the view of a name path, top level last; a complete move ends with one
    // OnNavigated on the deepest level reached. A name that is not found stops the
    // walk there: the levels above it stay switched and nothing is reported.
    void NavigateTo(const std::vector<wxString>& path);

private:
    Navigatable* m_parent;
    std::vector<Navigatable*> m_children;
};
