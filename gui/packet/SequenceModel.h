#pragma once

// The grid table of a two-party message sequence: one row per message, the
// message drawn as an arrow across the message columns (MessageRenderer), the
// other columns plain right-aligned texts. Subclasses give the rows, the column
// widths, the message texts and each message's direction. GUI thread only.

#include <wx/grid.h>

class SequenceModel : public wxGridTableBase {
public:
    // The message spans columns firstMessageColumn .. + messageColumnCount - 1.
    SequenceModel(int firstMessageColumn, int messageColumnCount);
    ~SequenceModel() override;

    bool IsEmptyCell(int row, int col) override { return false; }
    void SetValue(int row, int col, const wxString& value) override {}
    // A new copy of the message-cell attribute for the first message column, of
    // the plain-cell attribute for every other column.
    wxGridCellAttr* GetAttr(int row, int col, wxGridCellAttr::wxAttrKind kind) override;

    // The message text in a message column, else empty.
    virtual wxString GetMessageText(int row, int col) = 0;
    // Initial width of the column in pixels.
    virtual int GetColWidth(int col) = 0;
    // The row's message goes from the left party to the right one.
    virtual bool IsLeftToRight(int row) = 0;
    // The widest text a plain column shows, digits as "0"; the chart makes the
    // column wide enough for it with a margin on each side. Empty: the width of
    // GetColWidth is enough.
    virtual wxString GetColSample(int col) { return wxString(); }

    int GetFirstMessageColumn() const { return m_firstMessageColumn; }
    int GetMessageColumnCount() const { return m_messageColumnCount; }
    bool IsMessageColumn(int col) const {
        return col >= m_firstMessageColumn && col < m_firstMessageColumn + m_messageColumnCount;
    }

private:
    int m_firstMessageColumn;
    int m_messageColumnCount;
    wxGridCellAttr* m_messageAttr;  // owned (reference held)
    wxGridCellAttr* m_plainAttr;    // owned (reference held)
};
