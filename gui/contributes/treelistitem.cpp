/*
 * Stores a row's texts, images, client data and attributes, and answers from them what the row
 * shows. In virtual mode the texts come from the owner instead. Children belong to the tree
 * structure and must be removed before an item is destroyed, as the destructor frees only the data
 * and the attributes.
 */
#include "treelistitem.h"

#include "treelistmainwindow.h"

#include <wx/debug.h>

namespace treelist {

wxTreeListItem::wxTreeListItem(wxTreeListMainWindow* owner, wxTreeListItem* parent, const wxArrayString& texts,
                               int image, int selectedImage, wxTreeItemData* data)
    : m_owner(owner), m_texts(texts), m_data(data), m_parent(parent) {
    m_images[wxTreeItemIcon_Normal] = static_cast<int16_t>(image);
    m_images[wxTreeItemIcon_Selected] = static_cast<int16_t>(selectedImage);
    // -1 means no image for this state; CurrentImage then uses the normal one.
    m_images[wxTreeItemIcon_Expanded] = -1;
    m_images[wxTreeItemIcon_SelectedExpanded] = -1;
}

wxTreeListItem::~wxTreeListItem() {
    delete m_data;
    delete m_attr;
    wxASSERT_MSG(m_children.empty(), "please call DeleteChildren() before destructor");
}

wxString wxTreeListItem::GetText(int column) const {
    if (m_owner->IsVirtual()) return m_owner->GetItemText(m_data, column);
    if (column < 0 || static_cast<size_t>(column) >= m_texts.size()) return wxString();
    return m_texts[column];
}

void wxTreeListItem::SetText(int column, const wxString& text) {
    if (column < 0) return;
    if (static_cast<size_t>(column) < m_texts.size()) {
        m_texts[column] = text;
        return;
    }
    const int count = m_owner->GetColumnCount();
    // A column the header has is padded for: with three columns and one stored text, setting
    // column 1 first extends the texts to three.
    if (column >= count) return;
    while (m_texts.size() < static_cast<size_t>(count)) m_texts.Add(wxString());
    m_texts[column] = text;
}

int wxTreeListItem::IndexInParent() const {
    if (!m_parent) return -1;
    const auto& siblings = m_parent->m_children;
    for (size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i] == this) return static_cast<int>(i);
    return -1;
}

int wxTreeListItem::CurrentImage() const {
    int image;
    // A selected open row without an image for that state shows the normal image, not the selected
    // one.
    if (m_collapsed)
        image = m_images[m_highlighted ? wxTreeItemIcon_Selected : wxTreeItemIcon_Normal];
    else
        image = m_images[m_highlighted ? wxTreeItemIcon_SelectedExpanded : wxTreeItemIcon_Expanded];
    return image == -1 ? m_images[wxTreeItemIcon_Normal] : image;
}

wxItemAttr& wxTreeListItem::Attr() {
    // Created on first use, so GetAttributes stays null for a row without attributes.
    if (!m_attr) m_attr = new wxItemAttr;
    return *m_attr;
}

}  // namespace treelist
