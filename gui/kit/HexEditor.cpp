/*
 * Draws a block of bytes as offset, hexadecimal and character columns and maps mouse presses back
 * to byte offsets. A change of data, size or bytes per line goes through RecalcLayout, which fixes
 * the line length, the scroll range and the backing bitmap and marks the bitmap dirty. The next
 * paint redraws the visible lines into the bitmap if it is dirty, then copies the client area from
 * it. Selection and caret are byte offsets, turned into lines and columns only when drawn,
 * hit-tested or copied, so they depend on a finished layout: the bytes per line must be positive
 * before anything divides by them.
 */
#include "gui/kit/HexEditor.h"

#include <wx/caret.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/settings.h>

#include <algorithm>
#include <array>

#include "gui/kit/TinyDataProvider.h"

wxDEFINE_EVENT(wxEVT_HEX_EDITOR_CLICKED, wxCommandEvent);

namespace {

// The gaps of the layout, in characters.
const wxString kOffsetSeparator = ": ";
const wxString kColumnSeparator = "; ";
const wxString kTrailingSeparator = "";
// Must equal the length of kOffsetSeparator: the separator is drawn as part of the offset text,
// while the column positions count only this number.
constexpr int kOffsetGap = 2;
// Must equal the length of kColumnSeparator, which DrawOffsets draws in the cells just before the
// text column.
constexpr int kColumnGap = 2;
constexpr int kTrailingGap = 0;

// EBCDIC byte -> the character shown; 0 for bytes shown as '.'.
std::array<char, 256> MakeEbcdicTable() {
    std::array<char, 256> t{};
    for (int i = 0x40; i < 0x100; ++i) {
        t[i] = '.';
    }
    // Writes the characters of one string to consecutive codes starting at from; the terminator
    // ends the run and is not stored.
    const auto set = [&t](int from, const char* chars) {
        for (int i = 0; chars[i] != '\0'; ++i) {
            t[from + i] = chars[i];
        }
    };
    set(0x40, " ");
    set(0x4B, ".<(+|&");
    set(0x5A, "!$*);^-/");
    set(0x6A, "|,%_>?");
    set(0x7A, ":#@'=\"");
    set(0x81, "abcdefghi");
    set(0x91, "jklmnopqr");
    set(0xA1, "~stuvwxyz");
    set(0xAD, "[");
    set(0xBD, "]");
    set(0xC0, "{ABCDEFGHI");
    set(0xD0, "}JKLMNOPQR");
    set(0xE0, "\\");
    set(0xE2, "STUVWXYZ");
    set(0xF0, "0123456789");
    return t;
}

const std::array<char, 256> kEbcdic = MakeEbcdicTable();

// Created at the first call, not during static initialization, because a wxCursor needs the
// toolkit to be running.
wxCursor& IBeamCursor() {
    static wxCursor cursor(wxCURSOR_IBEAM);
    return cursor;
}

}  // namespace

wxBEGIN_EVENT_TABLE(HexEditor, wxScrolledWindow)
    EVT_PAINT(HexEditor::OnPaint)
    EVT_SIZE(HexEditor::OnSize)
    EVT_LEFT_DOWN(HexEditor::OnLeftDown)
    EVT_LEFT_UP(HexEditor::OnLeftUp)
    EVT_RIGHT_DOWN(HexEditor::OnRightDown)
    EVT_CONTEXT_MENU(HexEditor::OnContextMenu)
    EVT_SCROLLWIN(HexEditor::OnScroll)
    EVT_ERASE_BACKGROUND(HexEditor::OnEraseBackground)
wxEND_EVENT_TABLE()

HexEditor::HexEditor(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style)
    : wxScrolledWindow(parent, id, pos, size, style | wxVSCROLL | wxHSCROLL | wxWANTS_CHARS),
      m_offsetFormat(wxString::Format("%%0%dx", 6) + kOffsetSeparator),
      m_source(new TinyDataProvider),
      m_bitmap(new wxBitmap),
      m_offsetHeader(wxGetTranslation("Offset")),
      m_textHeader(wxGetTranslation("Text")) {
    // PaintTo covers the whole client area from the bitmap, so a separate background erase would
    // only flicker.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetCursor(IBeamCursor());
    // The size is provisional: SetEditorFont below makes the caret one character cell. The window
    // owns the caret once SetCaret has it, so the destructor does not delete it.
    auto* caret = new wxCaret(this, 2, 2);
    SetCaret(caret);
    caret->Show();
    // A proportional font would break the columns: always the monospace family.
    SetEditorFont(wxFont(wxFontInfo(parent->GetFont().GetPointSize()).Family(wxFONTFAMILY_TELETYPE)));
}

HexEditor::~HexEditor() {
    if (m_ownsSource) {
        delete m_source;
    }
    delete m_bitmap;
    // A derived class that sets the menu must leave its deletion to this line; null is fine.
    delete m_contextMenu;
}

// Measures one character cell, the unit of every column and line position, so the font has to be
// monospace.
void HexEditor::SetEditorFont(const wxFont& font) {
    m_font = font;
    wxClientDC dc(this);
    dc.SetFont(m_font);
    m_charWidth = dc.GetCharWidth();
    m_charHeight = dc.GetCharHeight();
    if (wxCaret* caret = GetCaret()) {
        caret->SetSize(m_charWidth, m_charHeight);
    }
    UpdateCaret();
    // One scroll unit is one cell, which is why GetViewStart can be read as column and line and
    // multiplied by the cell size elsewhere.
    SetScrollRate(m_charWidth, m_charHeight);
}

// The selection is dropped because its offsets referred to the previous bytes; RecalcLayout then
// adapts the scroll range to the new length and requests a repaint.
void HexEditor::SetData(const char* bytes, int length) {
    m_source->SetData(bytes, length);
    m_selection = false;
    RecalcLayout();
}

int HexEditor::GetDataSize() const {
    return m_source->GetSize();
}

void HexEditor::Clear() {
    m_source->Clear();
    m_selection = false;
    RecalcLayout();
}

void HexEditor::SetBytesPerLine(int n) {
    m_bytesPerLineSetting = n;
    RecalcLayout();
}

// Hides the caret at once when turned on, and UpdateCaret keeps it hidden by returning early. When
// turned off, UpdateCaret decides whether the caret's line is in view before showing it.
void HexEditor::SetReadOnly(bool readOnly) {
    m_readOnly = readOnly;
    wxCaret* caret = GetCaret();
    if (readOnly) {
        if (caret != nullptr && caret->IsVisible()) {
            caret->Hide();
        }
    } else {
        UpdateCaret();
    }
}

void HexEditor::SetEbcdic(bool ebcdic) {
    m_ebcdic = ebcdic;
    MarkDirty();
}

// Needs no new layout: the virtual height includes a header row either way, and the line positions
// ask HeaderHeight at each use.
void HexEditor::ShowHeader(bool show) {
    m_showHeader = show;
    MarkDirty();
}

// Leaves the caret alone and sends no event, so an owner can call it from its
// wxEVT_HEX_EDITOR_CLICKED handler without recursion. The range is not checked against the data
// size here; drawing and copying use only the bytes the source returns.
void HexEditor::SetSelection(int offset, int length) {
    if (length < 1) {
        m_selection = false;
    } else {
        m_selStart = offset;
        m_selEnd = offset + length - 1;
        m_selection = true;
        EnsureSelectionVisible();
    }
    MarkDirty();
}

void HexEditor::MarkDirty() {
    m_dirty = true;
    Refresh(false);
}

// Shifts the columns right when the (translated) offset header is wider than the offsets, so that
// these stand centred under it. With 6 digits, a header of 10 characters and cells 8 pixels wide:
// (10 - 6) * 8 / 2 = 16 pixels.
int HexEditor::Pad() const {
    const int header = static_cast<int>(m_offsetHeader.length());
    return header > m_offsetDigits ? (header - m_offsetDigits) * m_charWidth / 2 : 0;
}

int HexEditor::HexColumnX() const { return Pad() + (m_offsetDigits + kOffsetGap) * m_charWidth; }

// Each byte takes three cells in the hexadecimal column. With 16 bytes per line, no pad and cells
// 8 pixels wide: (6 + 2 + 48 + 2) * 8 = 464.
int HexEditor::TextColumnX() const {
    return Pad() + (m_offsetDigits + kOffsetGap + 3 * m_bytesPerLine + kColumnGap) * m_charWidth;
}

// Four cells per byte, three hexadecimal and one text, plus the gaps and one spare cell: with 16
// bytes per line (6 + 64 + 0 + 2 + 2 + 1) = 75 cells.
int HexEditor::FullWidth() const {
    return (m_offsetDigits + 4 * m_bytesPerLine + kTrailingGap + kOffsetGap + kColumnGap + 1) * m_charWidth;
}

// Rounds up so that a partly filled last line counts: 33 bytes at 16 per line give 48 / 16 = 3.
int HexEditor::LineCount() const {
    return m_bytesPerLine > 0 ? (m_source->GetSize() + m_bytesPerLine - 1) / m_bytesPerLine : 0;
}

void HexEditor::RecalcLayout() {
    if (m_charWidth == 0 || m_source == nullptr) {
        return;
    }
    const wxSize client = GetClientSize();
    int b = m_bytesPerLineSetting;
    if (b <= 0) {
        // Solves FullWidth for the byte count; the shift divides by the four cells a byte takes. A
        // client 640 pixels wide with 8-pixel cells has 80 cells: 80 - 6 - 0 - 2 - 2 - 1 = 69, and
        // 69 >> 2 = 17 bytes.
        b = (client.x / m_charWidth - m_offsetDigits - kTrailingGap - kOffsetGap - kColumnGap - 1) >> 2;
    }
    // Also catches the zero or negative result of a very narrow window, so the line length is a
    // valid divisor from here on.
    m_bytesPerLine = std::max(b, 4);
    // The extra line is the header row's, shown or not.
    SetVirtualSize(FullWidth(), (LineCount() + 1) * m_charHeight);
    // One more than the whole lines that fit, for the line cut off at the bottom edge.
    m_visibleLines = client.y / m_charHeight + 1;
    const int height = m_visibleLines * m_charHeight;
    // Wide enough for the whole layout, not just the client area, since horizontal scrolling
    // copies from another x without redrawing.
    const int width = m_charWidth + std::max(client.x, FullWidth());
    // A bitmap that is large enough in both directions is kept, so shrinking the window allocates
    // nothing.
    if (m_bitmapWidth < width || m_bitmapHeight < height) {
        delete m_bitmap;
        m_bitmap = new wxBitmap(width, height);
        m_bitmapWidth = width;
        m_bitmapHeight = height;
    }
    // The selection itself stays valid because it is held as byte offsets; only its division into
    // lines changes.
    m_selBytesPerLine = m_bytesPerLine;
    MarkDirty();
}

wxString HexEditor::HexHeader(int bytesPerLine) {
    static const char kDigits[] = "0123456789ABCDEF";
    wxString text;
    for (int k = 0; k < bytesPerLine && k < 16; ++k) {
        text << kDigits[k] << "  ";
    }
    return text;
}

wxString HexEditor::HexHeaderRest(int bytesPerLine) {
    wxString text;
    // Each number takes three cells, as a byte does in the lines below, as long as k has at most
    // two hexadecimal digits.
    for (int k = 16; k < bytesPerLine; ++k) {
        text << wxString::Format("%2X ", k);
    }
    return text;
}

wxString HexEditor::FormatHex(const char* bytes, int count) {
    static const char kDigits[] = "0123456789ABCDEF";
    wxString text;
    text.reserve(count > 0 ? 3 * count : 0);
    for (int i = 0; i < count; ++i) {
        // Without the unsigned cast a byte from 0x80 up could be negative, and its shifted value
        // would index outside kDigits.
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (i > 0) {
            text << ' ';
        }
        text << kDigits[byte >> 4] << kDigits[byte & 0x0F];
    }
    return text;
}

wxString HexEditor::FormatText(const char* bytes, int count, bool ebcdic) {
    std::string text;
    text.reserve(count > 0 ? count : 0);
    for (int i = 0; i < count; ++i) {
        auto byte = static_cast<unsigned char>(bytes[i]);
        if (ebcdic) {
            // A table entry of 0 lies below 0x20, so the range check below turns it into '.'.
            byte = static_cast<unsigned char>(kEbcdic[byte]);
        }
        text += (byte >= 0x20 && byte <= 0x7E) ? static_cast<char>(byte) : '.';
    }
    // Printable ASCII only: the same in every local code page.
    return wxString::FromAscii(text.c_str());
}

void HexEditor::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    PaintTo(dc);
}

// The bitmap holds the header and the lines from the view's first line on, so vertical scrolling
// needs a redraw while horizontal scrolling only changes the source x of the copy. Without data
// the bitmap is just cleared, header included, and stays dirty.
void HexEditor::PaintTo(wxDC& target) {
    // The bitmap is invalid until the first RecalcLayout has given it a size.
    if (!m_bitmap->IsOk()) {
        return;
    }
    wxMemoryDC dc(*m_bitmap);
    if (m_dirty) {
        dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW)));
        dc.Clear();
        if (m_source->GetSize() > 0 && m_bytesPerLine > 0) {
            dc.SetFont(m_font);
            dc.SetTextForeground(*wxBLACK);
            if (m_showHeader) {
                DrawHeader(dc);
            }
            const int first = GetViewStart().y;
            const int n = std::min(m_visibleLines, LineCount());
            const int last = first + n - 1;
            DrawOffsets(dc, first, last);
            DrawLines(dc, first, last);
            m_dirty = false;
            // The redraw may follow a vertical scroll, which moves the caret's line within the
            // window or out of it.
            UpdateCaret();
        }
    }
    const wxSize client = GetClientSize();
    target.Blit(0, 0, client.x, client.y, &dc, GetViewStart().x * m_charWidth, 0, wxCOPY);
}

void HexEditor::DrawHeader(wxDC& dc) {
    const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    dc.SetBrush(wxBrush(face));
    dc.SetPen(wxPen(face, 1));
    dc.DrawRectangle(0, 0, m_bitmapWidth, m_charHeight);
    const int headerLength = static_cast<int>(m_offsetHeader.length());
    dc.DrawText(m_offsetHeader,
                m_offsetDigits > headerLength ? (m_offsetDigits - headerLength) * m_charWidth / 2 : 0, 0);
    const int b = m_bytesPerLine;
    const wxString digits = HexHeader(b);
    // A header digit is one cell wide over a two-cell number, so half a cell centres it.
    dc.DrawText(digits, HexColumnX() + m_charWidth / 2, 0);
    // From byte 16 on the header numbers have two digits and need no half-cell shift; the 16
    // digits before them fill 48 cells, exactly 16 bytes.
    if (b > 16) {
        dc.DrawText(HexHeaderRest(b),
                    Pad() + (m_offsetDigits + kOffsetGap + static_cast<int>(digits.length())) * m_charWidth, 0);
    }
    const int textLength = static_cast<int>(m_textHeader.length());
    dc.DrawText(m_textHeader, TextColumnX() + ((b + kTrailingGap - textLength) * m_charWidth) / 2, 0);
}

void HexEditor::DrawOffsets(wxDC& dc, int first, int last) {
    const int size = m_source->GetSize();
    const int sepX = Pad() + (m_offsetDigits + kOffsetGap + 3 * m_bytesPerLine) * m_charWidth;
    for (int line = first; line <= last; ++line) {
        // last is counted from the view's first line and can lie past the data when the view is
        // scrolled down.
        if (line * m_bytesPerLine >= size) {
            break;
        }
        const int y = LineY(line, first);
        dc.SetTextForeground(*wxLIGHT_GREY);
        dc.DrawText(wxString::Format(m_offsetFormat, line * m_bytesPerLine), Pad(), y);
        dc.SetTextForeground(*wxBLACK);
        dc.DrawText(kColumnSeparator, sepX, y);
    }
}

void HexEditor::DrawLine(wxDC& dc, int line, int first) {
    const char* bytes = nullptr;
    // The last line may yield fewer bytes than asked for, and a line past the end none.
    const int count = m_source->GetData(line * m_bytesPerLine, m_bytesPerLine, &bytes);
    if (count <= 0) {
        return;
    }
    const int y = LineY(line, first);
    dc.DrawText(FormatHex(bytes, count), HexColumnX(), y);
    dc.DrawText(FormatText(bytes, count, m_ebcdic), TextColumnX(), y);
}

void HexEditor::DrawPartialLine(wxDC& dc, int offset, int count, int first) {
    const char* bytes = nullptr;
    const int got = m_source->GetData(offset, count, &bytes);
    if (got <= 0) {
        return;
    }
    const int b = m_bytesPerLine;
    const int y = LineY(offset / b, first);
    const int column = offset % b;
    dc.DrawText(FormatHex(bytes, got), HexColumnX() + 3 * column * m_charWidth, y);
    dc.DrawText(FormatText(bytes, got, m_ebcdic), TextColumnX() + column * m_charWidth, y);
}

// The first and last selected lines are drawn plain first, since they may hold unselected bytes;
// DrawSelection then paints over the selected part.
void HexEditor::DrawLines(wxDC& dc, int first, int last) {
    const int b = m_selBytesPerLine;
    const int lo = std::min(m_selStart, m_selEnd);
    const int hi = std::max(m_selStart, m_selEnd);
    const int selFirst = m_selection ? lo / b : 0;
    const int selLast = m_selection ? hi / b : -1;
    for (int line = first; line <= last; ++line) {
        if (m_selection && line > selFirst && line < selLast) {
            continue;  // drawn highlighted by DrawSelection
        }
        DrawLine(dc, line, first);
    }
    DrawSelection(dc, first, last);
}

void HexEditor::DrawSelection(wxDC& dc, int first, int last) {
    if (!m_selection || m_selBytesPerLine <= 0) {
        return;
    }
    const int b = m_selBytesPerLine;
    const int lo = std::min(m_selStart, m_selEnd);
    const int hi = std::max(m_selStart, m_selEnd);
    const int f = lo / b;
    const int e = (hi + 1) / b;
    // The solid background makes the text cover the plain characters beneath it; it is set back
    // below because the other text is drawn transparent.
    dc.SetBackgroundMode(wxBRUSHSTYLE_SOLID);
    dc.SetTextBackground(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT));
    dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT));
    if (f >= first) {
        DrawPartialLine(dc, lo, std::min(b - lo % b, hi - lo + 1), first);
    }
    if (e != f && f <= last && (hi + 1) % b != 0) {
        DrawPartialLine(dc, e * b, (hi + 1) % b, first);
    }
    for (int line = std::max(f + 1, first); line < e && line <= last; ++line) {
        DrawLine(dc, line, first);
    }
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.SetTextForeground(*wxBLACK);
}

bool HexEditor::HitTest(int x, int y) {
    const int b = m_bytesPerLine;
    if (b <= 0 || m_charWidth == 0) {
        return false;
    }
    const wxPoint view = GetViewStart();
    const int top = HeaderHeight();
    const int height = m_charHeight * m_visibleLines;
    bool hit = false;
    // Starts half a cell left of the digits, so the space between two bytes is shared between
    // them.
    const wxRect hexArea(HexColumnX() - m_charWidth / 2 - view.x * m_charWidth, top, 3 * b * m_charWidth, height);
    const wxRect textArea(TextColumnX() - view.x * m_charWidth, top, b * m_charWidth, height);
    if (hexArea.Contains(x, y)) {
        const int dx = x - hexArea.x;
        const int dy = y - top;
        const int slot = 3 * m_charWidth;
        m_caretColumn = 0;
        m_caretOffset = (dy / m_charHeight + view.y) * b + dx / slot;
        // Halves the slot: with 8-pixel cells it is 24 wide, so the first 12 pixels give nibble 0
        // and the rest nibble 1.
        m_caretNibble = ((dx % slot) * 2) / slot;
        hit = true;
    } else if (textArea.Contains(x, y)) {
        const int dx = x - textArea.x;
        const int dy = y - top;
        m_caretColumn = 1;
        m_caretOffset = (dy / m_charHeight + view.y) * b + dx / m_charWidth;
        hit = true;
    }
    const int size = m_source->GetSize();
    // A point beyond the last byte moves to that byte's second digit; with no data the offset
    // becomes -1.
    if (m_caretOffset >= size) {
        m_caretOffset = size - 1;
        m_caretNibble = 1;
    }
    return hit;
}

// Selects the single byte before sending the event. ProcessEvent runs the handlers at once, so a
// handler can replace this selection with a longer range.
void HexEditor::SelectAtMouse(wxMouseEvent& event) {
    if (HitTest(event.GetX(), event.GetY())) {
        UpdateCaret();
        m_selStart = m_selEnd = m_caretOffset;
        m_selection = true;
        EnsureSelectionVisible();
        MarkDirty();
        wxCommandEvent clicked(wxEVT_HEX_EDITOR_CLICKED, GetId());
        clicked.SetInt(m_caretOffset);
        clicked.SetEventObject(this);
        GetEventHandler()->ProcessEvent(clicked);
    }
    // Lets the toolkit's default handling of the press run too, such as taking the focus.
    event.Skip();
}

void HexEditor::OnLeftDown(wxMouseEvent& event) { SelectAtMouse(event); }

void HexEditor::OnRightDown(wxMouseEvent& event) { SelectAtMouse(event); }

void HexEditor::OnLeftUp(wxMouseEvent& event) {
    if (HasCapture()) {
        ReleaseMouse();
    }
    event.Skip();
}

void HexEditor::OnContextMenu(wxContextMenuEvent&) {
    if (m_contextMenu != nullptr) {
        PopupMenu(m_contextMenu);
    }
}

void HexEditor::OnSize(wxSizeEvent& event) {
    RecalcLayout();
    event.Skip();
}

// Scrolls only when the range is not wholly in view, and then puts its first line at the top, so a
// range taller than the window shows its start. Callers mark the view dirty afterwards, because
// the bitmap still holds the old lines.
void HexEditor::EnsureSelectionVisible() {
    if (m_selBytesPerLine <= 0 || m_charHeight == 0) {
        return;
    }
    const int b = m_selBytesPerLine;
    const int f = std::min(m_selStart, m_selEnd) / b;
    const int e = (std::max(m_selStart, m_selEnd) + 1) / b;
    const wxPoint view = GetViewStart();
    const int h = GetClientSize().y;
    if (f >= view.y && e <= h / m_charHeight - (m_showHeader ? 1 : 0) + view.y - 1) {
        return;
    }
    Scroll(view.x, f);
}

void HexEditor::UpdateCaret() {
    wxCaret* caret = GetCaret();
    const int b = m_bytesPerLine;
    if (m_readOnly || b <= 0 || caret == nullptr) {
        return;
    }
    const wxPoint view = GetViewStart();
    int y = HeaderHeight() + (m_caretOffset / b) * m_charHeight;
    int x = m_caretColumn == 1
                ? (m_caretOffset % b) * m_charWidth + TextColumnX()
                : (m_caretOffset % b) * 3 * m_charWidth + (m_offsetDigits + kOffsetGap + m_caretNibble) * m_charWidth + Pad();
    x -= view.x * m_charWidth;
    y -= view.y * m_charHeight;
    // A caret above the first line would stand in the header, and one below the client area has no
    // place, so both are hidden.
    if (y >= HeaderHeight() && y <= GetClientSize().y) {
        caret->Move(x, y);
        // wxCaret counts its Show and Hide calls; calling them only on a change keeps one Hide
        // enough to hide it.
        if (!caret->IsVisible()) {
            caret->Show();
        }
    } else if (caret->IsVisible()) {
        caret->Hide();
    }
}

// Moves the scroll position itself and repaints from the bitmap, in place of the base class's
// handling, which gets the event only when there is nothing to move.
void HexEditor::OnScroll(wxScrollWinEvent& event) {
    const int inc = CalcScrollInc(event);
    if (inc == 0) {
        event.Skip();
        return;
    }
    if (event.GetOrientation() == wxVERTICAL) {
        m_yScrollPosition += inc;
        SetScrollPos(wxVERTICAL, m_yScrollPosition, true);
        // The bitmap holds just the visible lines but their full width, so only vertical scrolling
        // makes it stale.
        m_dirty = true;
    } else {
        m_xScrollPosition += inc;
        SetScrollPos(wxHORIZONTAL, m_xScrollPosition, true);
    }
    Refresh(false);
}

// Converts the range in the same three parts as DrawSelection. The column last clicked picks the
// form, since SetSelection does not change it.
wxString HexEditor::GetSelectionText() const {
    if (!m_selection || m_selBytesPerLine <= 0) {
        return wxString();
    }
    const bool hex = m_caretColumn == 0;
    const wxString joiner = hex ? " " : "";
    const auto convert = [&](int offset, int count) {
        const char* bytes = nullptr;
        const int got = m_source->GetData(offset, count, &bytes);
        if (got <= 0) {
            return wxString();
        }
        return hex ? FormatHex(bytes, got) : FormatText(bytes, got, m_ebcdic);
    };
    const int b = m_selBytesPerLine;
    const int lo = std::min(m_selStart, m_selEnd);
    const int hi = std::max(m_selStart, m_selEnd);
    const int f = lo / b;
    const int e = (hi + 1) / b;
    wxString text = convert(lo, std::min(b - lo % b, hi - lo + 1));
    const auto append = [&](const wxString& part) {
        // A part past the end of the data is empty and must not leave a stray separator.
        if (!part.empty()) {
            text << (text.empty() ? "" : joiner) << part;
        }
    };
    for (int line = f + 1; line < e; ++line) {
        append(convert(line * b, b));
    }
    if (e != f && (hi + 1) % b != 0) {
        append(convert(e * b, (hi + 1) % b));
    }
    return text;
}
