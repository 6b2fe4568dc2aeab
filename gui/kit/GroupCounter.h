#pragma once

// One set of named counters shown in a GroupTable: a title, row labels, a value
// text per row and the widths of its two columns (labels, values). Subclasses
// append their row labels in their constructors and give the values. GUI thread.

#include <wx/string.h>

#include <vector>

class GroupCounter {
public:
    // Widths in pixels of the label and the value column.
    GroupCounter(const wxString& title, int firstWidth, int secondWidth);
    virtual ~GroupCounter();

    // The value text of a row, read whenever the grid paints the cell.
    virtual wxString GetValue(int row) = 0;

    wxString GetTitle() const { return m_title; }
    wxString GetLabel(int row) const { return m_labels[row]; }
    int GetLabelCount() const { return static_cast<int>(m_labels.size()); }
    int GetFirstWidth() const { return m_firstWidth; }
    int GetSecondWidth() const { return m_secondWidth; }
    // Before the counter is added to a table: the table sizes its columns then.
    void SetWidths(int firstWidth, int secondWidth) {
        m_firstWidth = firstWidth;
        m_secondWidth = secondWidth;
    }

protected:
    wxString m_title;
    int m_firstWidth;
    int m_secondWidth;
    std::vector<wxString> m_labels;
};
