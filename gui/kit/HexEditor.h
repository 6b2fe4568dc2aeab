#pragma once

// A read-only scrolled byte viewer: per line the offset of its first byte, the
// bytes as two-digit hexadecimal numbers and the same bytes as characters (ASCII
// or EBCDIC). A press on a byte reports its offset (wxEVT_HEX_EDITOR_CLICKED, the
// offset as the event's int, -1 when there are no bytes); the owner sets the
// highlighted range and copies it as text. The packet views derive their hex pane
// from it and add a context menu (m_contextMenu, owned).
//
// Layout is counted in character cells of a monospace font: the view start is in
// columns and lines. Only the visible lines are drawn, into a backing bitmap;
// horizontal scrolling only copies the bitmap from another x. GUI thread.

#include <wx/bitmap.h>
#include <wx/menu.h>
#include <wx/scrolwin.h>

class DataProvider;

wxDECLARE_EVENT(wxEVT_HEX_EDITOR_CLICKED, wxCommandEvent);

class HexEditor : public wxScrolledWindow {
public:
    HexEditor(wxWindow* parent, int id, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = 0);
    ~HexEditor() override;

    void SetEditorFont(const wxFont& font);
    void SetData(const char* bytes, int length);
    void Clear();
    // n <= 0: as many bytes as fit the width; fewer than 4 become 4.
    void SetBytesPerLine(int n);
    void SetReadOnly(bool readOnly);
    void SetEbcdic(bool ebcdic);
    void ShowHeader(bool show);
    // length < 1 turns the selection off; else [offset, offset + length - 1],
    // scrolled into view.
    void SetSelection(int offset, int length);
    // The selected bytes as hexadecimal numbers joined by spaces (caret in the
    // hexadecimal column) or as characters (caret in the text column); "" when
    // nothing is selected.
    wxString GetSelectionText() const;

    // Bytes shown (0 after Clear).
    int GetDataSize() const;
    int GetBytesPerLineSetting() const { return m_bytesPerLineSetting; }
    bool IsEbcdic() const { return m_ebcdic; }
    bool IsHeaderShown() const { return m_showHeader; }
    // Bytes per line in use (0 before the first layout).
    int GetBytesPerLine() const { return m_bytesPerLine; }
    const wxFont& GetEditorFont() const { return m_font; }
    int GetCharWidth() const { return m_charWidth; }
    int GetCharHeight() const { return m_charHeight; }
    int GetCaretOffset() const { return m_caretOffset; }
    int GetCaretColumn() const { return m_caretColumn; }
    int GetCaretNibble() const { return m_caretNibble; }

    // Window x of the hexadecimal and the text columns (unscrolled) and the width
    // of the whole layout, in pixels.
    int HexColumnX() const;
    int TextColumnX() const;
    int FullWidth() const;

    // Sets the caret fields from a point in window coordinates; true on a byte.
    bool HitTest(int x, int y);
    // Brings the backing bitmap up to date and copies the client area to dc, as a
    // paint does.
    void PaintTo(wxDC& dc);

    // The hexadecimal column's header texts for b bytes per line: the digits 0 to F
    // (at most 16) each followed by two spaces; then, for b > 16, "%2X " per byte.
    static wxString HexHeader(int bytesPerLine);
    static wxString HexHeaderRest(int bytesPerLine);
    // "0A FF 10": upper-case digits, one space between bytes.
    static wxString FormatHex(const char* bytes, int count);
    // One character per byte, '.' outside 0x20..0x7E (after EBCDIC decoding).
    static wxString FormatText(const char* bytes, int count, bool ebcdic);

protected:
    wxMenu* m_contextMenu = nullptr;

private:
    void RecalcLayout();
    int HeaderHeight() const { return m_showHeader ? m_charHeight : 0; }
    int Pad() const;
    int LineCount() const;
    int LineY(int line, int first) const { return HeaderHeight() + (line - first) * m_charHeight; }
    void DrawHeader(wxDC& dc);
    void DrawOffsets(wxDC& dc, int first, int last);
    void DrawLines(wxDC& dc, int first, int last);
    void DrawLine(wxDC& dc, int line, int first);
    void DrawPartialLine(wxDC& dc, int offset, int count, int first);
    void DrawSelection(wxDC& dc, int first, int last);
    void EnsureSelectionVisible();
    void UpdateCaret();
    void SelectAtMouse(wxMouseEvent& event);
    void MarkDirty();

    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnRightDown(wxMouseEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);
    void OnScroll(wxScrollWinEvent& event);
    void OnEraseBackground(wxEraseEvent&) {}

    wxFont m_font;
    int m_charWidth = 0;
    int m_charHeight = 0;
    int m_offsetDigits = 6;
    wxString m_offsetFormat;
    DataProvider* m_source;
    bool m_ownsSource = true;
    int m_bytesPerLineSetting = 16;
    int m_bytesPerLine = 0;
    bool m_ebcdic = false;
    bool m_readOnly = false;
    bool m_showHeader = true;
    wxBitmap* m_bitmap;
    int m_bitmapWidth = 0;
    int m_bitmapHeight = 0;
    bool m_dirty = true;
    int m_visibleLines = 0;
    int m_selStart = 0;
    int m_selEnd = 0;
    bool m_selection = false;
    int m_selBytesPerLine = 0;
    int m_caretOffset = 0;
    int m_caretColumn = 0;
    int m_caretNibble = 0;
    wxString m_offsetHeader;
    wxString m_textHeader;

    wxDECLARE_EVENT_TABLE();
};
