#pragma once

// Tree item data holding its own copy of one record, destroyed with the item.
// kind tells the records of different trees apart where one tree holds several.

#include <wx/treebase.h>

template <class T, int kind>
class ObjectTreeItem : public wxTreeItemData {
public:
    explicit ObjectTreeItem(const T& object) : m_object(object) {}

    const T& GetObject() const { return m_object; }
    static constexpr int Kind() { return kind; }

private:
    T m_object;
};
