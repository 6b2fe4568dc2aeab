/*
 * Walks the tree of levels by recursion, each level handling the last path entry and passing the
 * rest to the child at that index. Reports climb the parent links until an override handles them.
 */
#include "gui/base/Navigatable.h"

void Navigatable::OnNavigated() {
    if (m_parent) {
        m_parent->OnNavigated();
    }
}

void Navigatable::AddChild(Navigatable* child) {
    m_children.push_back(child);
}

Navigatable* Navigatable::GetChild(unsigned index) const {
    return index < m_children.size() ? m_children[index] : nullptr;
}

void Navigatable::GetCurrentPath(std::vector<int>& path) {
    const int index = GetCurrentIndex();
    if (index < 0) {
        return;
    }
    // The child appends first, so page 2 here with sub-view 0 inside gives {0, 2}.
    if (Navigatable* child = GetChild(index)) {
        child->GetCurrentPath(path);
    }
    path.push_back(index);
}

void Navigatable::NavigateByIndexPath(const std::vector<int>& path) {
    if (path.empty()) {
        return;
    }
    const int index = path.back();
    SelectIndex(index, false);
    if (Navigatable* child = index >= 0 ? GetChild(index) : nullptr) {
        child->NavigateByIndexPath(std::vector<int>(path.begin(), path.end() - 1));
    }
}

void Navigatable::NavigateTo(const std::vector<wxString>& path) {
    if (path.empty()) {
        OnNavigated();
        return;
    }
    const int index = FindIndex(path.back());
    if (index < 0) {
        return;
    }
    SelectIndex(index, false);
    if (Navigatable* child = GetChild(index)) {
        child->NavigateTo(std::vector<wxString>(path.begin(), path.end() - 1));
    } else {
        // Names left over below a level without a child are ignored, and the move is reported from
        // here.
        OnNavigated();
    }
}
