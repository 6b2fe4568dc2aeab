#include <gtest/gtest.h>
#include <wx/dcclient.h>
#include <wx/window.h>
#include <wx/caret.h>
#include <wx/settings.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "gui/kit/HexEditor.h"
#include "tests/CaptureReference.h"
#include "tests/gui/support/GuiTestKit.h"
#include "tests/gui/support/ScreenSize.h"

namespace {

// The first IPv4 packet with a payload in a libpcap file (little-endian, as the
// captures are); empty when there is none or the file cannot be read. Read with
// the standard library: wx reports a missing file through a log dialog that
// nobody closes, and the test would wait on it instead of failing.
std::string FirstIpv4Packet(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    char header[24];
    if (!in.read(header, sizeof header)) {
        return {};
    }
    unsigned char record[16];
    while (in.read(reinterpret_cast<char*>(record), sizeof record)) {
        const size_t length = record[8] | record[9] << 8 | record[10] << 16 | static_cast<size_t>(record[11]) << 24;
        std::string packet(std::min<size_t>(length, 262144), '\0');
        if (!in.read(packet.data(), static_cast<std::streamsize>(packet.size()))) {
            break;
        }
        if (packet.size() > 60 && packet[12] == 0x08 && packet[13] == 0x00) {
            return packet;
        }
    }
    return {};
}

std::string Counting(int n) {
    std::string bytes;
    for (int i = 0; i < n; ++i) {
        bytes += static_cast<char>(i);
    }
    return bytes;
}

class HexEditorTest : public testing::Test {
protected:
    HexEditorTest() : m_frame(wxSize(900, 400), "Packet bytes") {
        m_hex = new HexEditor(m_frame.get(), wxID_ANY);
        m_frame->SendSizeEvent();
        m_hex->Bind(wxEVT_HEX_EDITOR_CLICKED, [this](wxCommandEvent& e) { m_clicks.push_back(e.GetInt()); });
        guitest::Settle();
    }

    // A client area of columns x lines character cells.
    // The frame lays its only child over its whole client area on each size
    // event, the one for the window manager's answer to the resize among them:
    // the editor takes its own size once the frame has its new one.
    void SizeInCells(int columns, int lines) {
        const wxSize frameClient(columns * m_hex->GetCharWidth() + 40, lines * m_hex->GetCharHeight() + 40);
        m_frame->SetClientSize(frameClient);
        guitest::WaitUntilServerHasClientSize(m_frame.get(), frameClient);
        m_hex->SetSize(0, 0, -1, -1);
        m_hex->SetClientSize(columns * m_hex->GetCharWidth(), lines * m_hex->GetCharHeight());
        guitest::PumpUntil([&] { return m_hex->GetClientSize().x == columns * m_hex->GetCharWidth(); });
    }

    void SetData(const std::string& bytes) { m_hex->SetData(bytes.data(), static_cast<int>(bytes.size())); }

    // The window point in the middle of byte k's first hex digit (line from the top).
    wxPoint HexCell(int k, int digit = 0) const {
        const int b = m_hex->GetBytesPerLine();
        const int cw = m_hex->GetCharWidth();
        return wxPoint(m_hex->HexColumnX() + (3 * (k % b) + digit) * cw + cw / 2 - m_hex->GetViewStart().x * cw,
                       m_hex->GetCharHeight() * (1 + k / b - m_hex->GetViewStart().y) + m_hex->GetCharHeight() / 2);
    }

    void Press(const wxPoint& at) {
        wxMouseEvent down(wxEVT_LEFT_DOWN);
        down.SetPosition(at);
        down.SetEventObject(m_hex);
        m_hex->GetEventHandler()->ProcessEvent(down);
    }

    guitest::TestFrame m_frame;
    HexEditor* m_hex = nullptr;
    std::vector<int> m_clicks;
};

TEST_F(HexEditorTest, UsesAMonospaceFont) {
    // A proportional font would break the columns.
    const wxFont font = m_hex->GetEditorFont();
    EXPECT_TRUE(font.IsFixedWidth());
    wxClientDC dc(m_hex);
    dc.SetFont(font);
    EXPECT_EQ(dc.GetTextExtent("iiii").x, dc.GetTextExtent("WWWW").x);
    EXPECT_EQ(dc.GetTextExtent("0A FF 10").x, 8 * m_hex->GetCharWidth());
}

TEST_F(HexEditorTest, BytesPerLineFitTheWidthButNeverFallBelowFour) {
    SetData(Counting(40));
    const struct {
        int setting;
        int columns;
        int expected;
    } cases[] = {{0, 80, 17}, {0, 20, 4}, {2, 80, 4}, {16, 20, 16}, {0, 107, 24}, {32, 80, 32}};
    for (const auto& c : cases) {
        SizeInCells(c.columns, 12);
        m_hex->SetBytesPerLine(c.setting);
        EXPECT_EQ(m_hex->GetBytesPerLine(), c.expected) << "setting " << c.setting << " in " << c.columns << " columns";
    }
    EXPECT_EQ(HexEditor::HexHeader(17), "0  1  2  3  4  5  6  7  8  9  A  B  C  D  E  F  ");
    EXPECT_EQ(HexEditor::HexHeaderRest(17), "10 ");
    EXPECT_EQ(HexEditor::HexHeader(16), HexEditor::HexHeader(17));
    EXPECT_EQ(HexEditor::HexHeaderRest(16), "");
    EXPECT_EQ(HexEditor::HexHeader(4), "0  1  2  3  ");
}

TEST_F(HexEditorTest, HexAndTextColumnsInAsciiAndEbcdic) {
    const char line[] = {0x41, 0x00, static_cast<char>(0xC1)};
    EXPECT_EQ(HexEditor::FormatHex(line, 3), "41 00 C1");
    EXPECT_EQ(HexEditor::FormatText(line, 3, false), "A..");
    EXPECT_EQ(HexEditor::FormatText(line, 3, true), "..A");
    const char more[] = {0x0A, static_cast<char>(0xFF), 0x10, 0x7F, static_cast<char>(0x80), 0x20, 0x7E};
    EXPECT_EQ(HexEditor::FormatHex(more, 3), "0A FF 10");
    EXPECT_EQ(HexEditor::FormatText(more, 7, false), "..... ~");
    const struct {
        unsigned char ebcdic;
        char shown;
    } table[] = {{0x40, ' '}, {0x4B, '.'}, {0x4C, '<'}, {0x5B, '$'}, {0x6C, '%'}, {0x7C, '@'}, {0x7F, '"'},
                 {0x81, 'a'}, {0x89, 'i'}, {0x91, 'j'}, {0xA1, '~'}, {0xA2, 's'}, {0xAD, '['}, {0xC0, '{'},
                 {0xD9, 'R'}, {0xE0, '\\'}, {0xE2, 'S'}, {0xE9, 'Z'}, {0xF0, '0'}, {0xF9, '9'}, {0x3F, '.'},
                 {0x8A, '.'}, {0xFF, '.'}, {0xE1, '.'}};
    for (const auto& row : table) {
        const char byte = static_cast<char>(row.ebcdic);
        EXPECT_EQ(HexEditor::FormatText(&byte, 1, true), wxString(row.shown)) << std::hex << int(row.ebcdic);
    }
}

TEST_F(HexEditorTest, CopiesTheSelectionOnceInTheCaretsColumn) {
    SetData(Counting(64));
    m_hex->SetBytesPerLine(16);
    m_hex->SetSelection(0, 32);
    wxString expected;
    for (int i = 0; i < 32; ++i) {
        expected << (i ? " " : "") << wxString::Format("%02X", i);
    }
    EXPECT_EQ(m_hex->GetSelectionText(), expected);
    m_hex->SetSelection(3, 13);
    EXPECT_EQ(m_hex->GetSelectionText(), "03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F");
    // Three lines, partial at both ends.
    m_hex->SetSelection(14, 20);
    EXPECT_EQ(m_hex->GetSelectionText().Freq(' '), 19);
    EXPECT_TRUE(m_hex->GetSelectionText().StartsWith("0E 0F 10"));
    EXPECT_TRUE(m_hex->GetSelectionText().EndsWith("20 21"));

    // A press in the text column copies characters.
    std::string text = "GET /index.html HTTP/1.1\r\nHost: example\r\n";
    SetData(text);
    const int cw = m_hex->GetCharWidth();
    ASSERT_TRUE(m_hex->HitTest(m_hex->TextColumnX() + 2 * cw + 1, m_hex->GetCharHeight() + 2));
    EXPECT_EQ(m_hex->GetCaretColumn(), 1);
    EXPECT_EQ(m_hex->GetCaretOffset(), 2);
    m_hex->SetSelection(0, 26);
    EXPECT_EQ(m_hex->GetSelectionText(), "GET /index.html HTTP/1.1..");
    m_hex->SetSelection(0, 0);
    EXPECT_EQ(m_hex->GetSelectionText(), "");
}

TEST_F(HexEditorTest, PressesReportTheByteAndClampToTheLastOne) {
    SetData(Counting(20));  // 16 + 4 bytes
    m_hex->SetBytesPerLine(16);
    Press(HexCell(5, 1));
    ASSERT_EQ(m_clicks, (std::vector<int>{5}));
    EXPECT_EQ(m_hex->GetCaretColumn(), 0);
    EXPECT_EQ(m_hex->GetCaretNibble(), 1);
    EXPECT_EQ(m_hex->GetSelectionText(), "05");
    // The caret stands on the clicked digit, one cell wide.
    const wxCaret* caret = m_hex->GetCaret();
    EXPECT_EQ(caret->GetPosition(), wxPoint(m_hex->HexColumnX() + (3 * 5 + 1) * m_hex->GetCharWidth(),
                                            m_hex->GetCharHeight()));
    EXPECT_EQ(caret->GetSize(), wxSize(m_hex->GetCharWidth(), m_hex->GetCharHeight()));

    // Beyond the end of the partial last line: the last byte, after its second digit.
    Press(HexCell(16 + 10));
    EXPECT_EQ(m_clicks.back(), 19);
    EXPECT_EQ(m_hex->GetCaretNibble(), 1);
    // Far below the data too.
    Press(HexCell(16 * 5 + 2));
    EXPECT_EQ(m_clicks.back(), 19);
    // Outside both columns: no event.
    Press(wxPoint(1, m_hex->GetCharHeight() + 2));
    EXPECT_EQ(m_clicks.size(), 3u);

    // Without bytes: -1, and nothing to copy.
    m_hex->Clear();
    Press(HexCell(0));
    EXPECT_EQ(m_clicks.back(), -1);
    EXPECT_EQ(m_hex->GetSelectionText(), "");
    const wxBitmap blank = guitest::PaintToBitmap(m_hex->GetClientSize(), [&](wxDC& dc) { m_hex->PaintTo(dc); });
    EXPECT_EQ(guitest::PixelAt(blank, 2, 2), wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW)) << "no header";
}

TEST_F(HexEditorTest, SelectionIsHighlightedOverExactlyItsBytesAfterHorizontalScrolling) {
    SetData(Counting(64));
    m_hex->SetBytesPerLine(16);
    SizeInCells(40, 10);
    m_hex->Scroll(3, 0);
    guitest::Settle();
    ASSERT_EQ(m_hex->GetViewStart().x, 3);
    m_hex->SetSelection(5, 30);  // bytes 5 to 34: three lines
    const wxBitmap picture = guitest::PaintToBitmap(m_hex->GetClientSize(), [&](wxDC& dc) { m_hex->PaintTo(dc); });
    guitest::SaveBitmap(picture, "hex-editor-scrolled-selection");
    const wxColour highlight = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
    const int clientWidth = m_hex->GetClientSize().x;
    int checked = 0;
    for (int k = 0; k < 48; ++k) {
        const wxPoint cell = HexCell(k) - wxPoint(m_hex->GetCharWidth() / 2 - 1, m_hex->GetCharHeight() / 2 - 1);
        if (cell.x < 0 || cell.x >= clientWidth) {
            continue;
        }
        ++checked;
        EXPECT_EQ(guitest::PixelAt(picture, cell.x, cell.y) == highlight, k >= 5 && k <= 34) << "byte " << k;
    }
    EXPECT_GT(checked, 20);
}

TEST_F(HexEditorTest, ShowsARealPacket) {
    const std::string path = capturetest::CapturePath("http.pcap");
    const std::string packet = FirstIpv4Packet(path);
    ASSERT_GT(packet.size(), 60u) << "no IPv4 packet read from " << path;
    SetData(packet);
    m_hex->SetBytesPerLine(16);
    m_hex->SetSelection(14, 20);  // the IPv4 header
    m_frame->SetClientSize(m_hex->FullWidth() + 30, 12 * m_hex->GetCharHeight());
    m_hex->SetSize(m_frame->GetClientSize());
    guitest::Settle();
    EXPECT_EQ(m_hex->GetSelectionText().Left(2), "45");
    guitest::SaveScreenshot(m_frame.get(), "hex-editor-packet");
    const wxBitmap ebcdic = guitest::PaintToBitmap(m_hex->GetClientSize(), [&](wxDC& dc) {
        m_hex->SetEbcdic(true);
        m_hex->PaintTo(dc);
    });
    guitest::SaveBitmap(ebcdic, "hex-editor-packet-ebcdic");
}

}  // namespace
