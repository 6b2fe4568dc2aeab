#pragma once

// The list of the saved filters, in the filter manager and the filter picker: a
// virtual report list (Name, Comment) over the filter configuration's filters,
// narrowed by a search text, each row written in its filter's colour. The rows
// are borrowed from the configuration; the list reloads after every change it
// makes. GUI thread.

#include <wx/listctrl.h>

#include <string>
#include <vector>

#include "gui/kit/ListCtrlEx.h"

class FilterData;

// The shown rows without a window: the search and the sort.
class FilterRows {
public:
    enum Column { COLUMN_NAME = 0, COLUMN_COMMENT = 1 };

    // Every filter of all (in its order) whose name, or else comment, contains
    // search exactly (case-sensitive); all of them for an empty search.
    void Load(const std::vector<FilterData*>& all, const std::wstring& search);
    // Stable sort by name or comment, code unit by code unit; false for any other
    // column (nothing moved).
    bool Sort(int column, bool descending);
    size_t Size() const { return m_rows.size(); }
    FilterData* Row(size_t index) const { return m_rows[index]; }

    // The name a duplicate of filter is proposed under: its name and " (copy)".
    static wxString DuplicateName(const FilterData& filter);

private:
    std::vector<FilterData*> m_rows;
};

class FilterListCtrl : public ListCtrlEx {
public:
    FilterListCtrl(wxWindow* parent, wxWindowID id, long style);

    // Rebuilds the rows from the configuration and sorts them again.
    void Reload();
    // Reloads when text differs from the present search text.
    void SetSearchText(const wxString& text);
    const wxString& GetSearchText() const { return m_search; }
    // The filter of a row (owned by the configuration); null outside the rows.
    FilterData* GetFilter(long row) const;
    // The filter of the first selected row, or null.
    FilterData* GetFirstSelected() const;

    // The column that fills the list's width, never narrower than minimum pixels.
    void SetStretchColumn(int column, int minimum) {
        m_stretchColumn = column;
        m_stretchMinimum = minimum;
    }

    // The commands; each reloads after a change.
    void NewFilter();
    // Opens the editor on a copy of source (null: an empty filter) and adds the result.
    void AddFilter(const FilterData* source);
    void EditFilter(long row);
    void DuplicateFilter(long row);
    // Deletes the filters of the selected rows, their names collected first.
    void DeleteSelected();
    // Writes the selected rows' filters to path; false when the write fails or no
    // row is selected.
    bool ExportSelected(const wxString& path);

protected:
    wxString OnGetItemText(long item, long column) const override;
    int OnGetItemColumnImage(long item, long column) const override;
    wxItemAttr* OnGetItemAttr(long item) const override;
    bool SortItems(int column, bool descending) override;

private:
    std::vector<std::wstring> SelectedNames() const;

    FilterRows m_rows;
    wxString m_search;
};
