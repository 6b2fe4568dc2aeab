/*
 * Maps the navigator's index and name operations onto the notebook's pages; until a notebook is
 * set, lookups give -1 and selecting does nothing.
 */
#include "gui/base/NavWithNotebook.h"

#include "gui/kit/Notebook.h"

int NavWithNotebook::GetCurrentIndex() {
    return m_notebook ? m_notebook->GetSelection() : -1;
}

void NavWithNotebook::SelectIndex(int index, bool notify) {
    if (m_notebook) {
        m_notebook->SetSelection(index, notify);
    }
}

int NavWithNotebook::FindIndex(const wxString& name) {
    if (!m_notebook) {
        return -1;
    }
    for (int i = 0; i < m_notebook->GetPageCount(); ++i) {
        if (m_notebook->GetPageText(i) == name) {
            return i;
        }
    }
    return -1;
}
