#pragma once

// Helpers of the kit's list and grid tests: real rows from a shared capture
// decoded by the dissect library (summary columns, packet records), the export
// dialogue answered from inside its modal loops, the clipboard's text, a file's
// bytes, and Python's csv module reading an exported file back.

#include <gtest/gtest.h>
#include <wx/clipbrd.h>
#include <wx/eventfilter.h>
#include <wx/filedlg.h>
#include <wx/listctrl.h>
#include <wx/msgdlg.h>
#include <wx/string.h>
#include <wx/testing.h>
#include <wx/uiaction.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "basekit/DataBuffer.h"
#include "basekit/PacketInfo.h"
#include "dissect/DissectEngine.h"
#include "tests/dissect/DissectTestSupport.h"
#include "tests/gui/support/GuiTestKit.h"

namespace kittest {

using dissecttest::OpenCapture;

// The texts of the summary columns (SummaryColumn codes) of every packet.
inline std::vector<std::vector<wxString>> CaptureRows(const std::string& name,
                                                      const std::vector<int>& columns) {
    std::vector<std::vector<wxString>> rows;
    std::unique_ptr<DiskTraceFile> file = OpenCapture(name);
    if (!file) {
        return rows;
    }
    DissectEngine engine(file.get());
    for (uint32_t i = 0; i < file->GetPacketCount(); ++i) {
        std::vector<std::string> cells;
        EXPECT_EQ(engine.GetSummary(i, columns, cells), RESULT_OK) << name << " packet " << i + 1;
        std::vector<wxString> row;
        for (const std::string& cell : cells) {
            row.push_back(wxString::FromUTF8(cell));
        }
        rows.push_back(row);
    }
    return rows;
}

// The decoded record of every packet.
inline std::vector<PacketInfo> CapturePackets(const std::string& name) {
    std::vector<PacketInfo> packets;
    std::unique_ptr<DiskTraceFile> file = OpenCapture(name);
    if (!file) {
        return packets;
    }
    DissectEngine engine(file.get());
    DataBuffer buffer;
    for (uint32_t i = 0; i < file->GetPacketCount(); ++i) {
        PacketInfo info;
        EXPECT_EQ(engine.GetPacketInfo(i, &buffer, &info), RESULT_OK) << name << " packet " << i + 1;
        packets.push_back(info);
    }
    return packets;
}

// What a person gives the windows waited over, as the handlers see it: a press,
// a wheel turn or a key (Down, Esc) on target, a close request of frame.
class GivenInput : public wxEventFilter {
public:
    GivenInput(wxWindow* target, wxWindow* frame) : m_target(target), m_frame(frame) {
        wxEvtHandler::AddFilter(this);
    }
    ~GivenInput() override { wxEvtHandler::RemoveFilter(this); }

    int FilterEvent(wxEvent& event) override {
        const wxEventType type = event.GetEventType();
        const wxObject* object = event.GetEventObject();
        if (type == wxEVT_CLOSE_WINDOW && object == m_frame) {
            m_seen.push_back("close");
        } else if (object != m_target) {
        } else if (type == wxEVT_LEFT_DOWN) {
            m_seen.push_back("click");
        } else if (type == wxEVT_MOUSEWHEEL) {
            m_seen.push_back("wheel");
        } else if (type == wxEVT_KEY_DOWN) {
            const int key = static_cast<wxKeyEvent&>(event).GetKeyCode();
            if (key == WXK_DOWN || key == WXK_ESCAPE) {
                m_seen.push_back(key == WXK_DOWN ? "Down" : "Esc");
            }
        }
        return Event_Skip;
    }
    const std::vector<std::string>& Seen() const { return m_seen; }

private:
    wxWindow* m_target;
    wxWindow* m_frame;
    std::vector<std::string> m_seen;
};

// A wait's result box, answered with OK, and what the person's input had done
// when it showed.
class ResultAnswer : public guitest::MessageAnswer {
public:
    ResultAnswer(wxString* message, const GivenInput& given, std::vector<std::string>* seen)
        : MessageAnswer(message), m_given(given), m_seen(seen) {}

protected:
    int OnInvoked(MessageDialogEx* dialog) const override {
        *m_seen = m_given.Seen();
        return MessageAnswer::OnInvoked(dialog);
    }

private:
    const GivenInput& m_given;
    std::vector<std::string>* m_seen;
};

// Moves the pointer onto row of list (a report list), gives the window there the
// keyboard and returns it: where a person's click and keys on that row go.
inline wxWindow* PointAtRow(wxListCtrl* list, long row) {
    wxRect rect;
    EXPECT_TRUE(list->GetItemRect(row, rect));
    const wxPoint at = list->ClientToScreen(wxPoint(rect.x + 30, rect.y + rect.height / 2));
    wxUIActionSimulator mouse;
    guitest::MovePointer(mouse, at);
    wxWindow* there = wxFindWindowAtPoint(at);
    if (there != nullptr) {
        there->SetFocus();
    }
    guitest::Settle();
    return there;
}

// Answers the file dialog with path once the native chooser has taken it (GTK
// reads a new path into the chooser in the background).
class FileAnswer : public wxExpectModalBase<wxFileDialog> {
public:
    explicit FileAnswer(const wxString& path) : m_path(path) {}

protected:
    int OnInvoked(wxFileDialog* dialog) const override {
        dialog->SetPath(m_path);
        EXPECT_TRUE(guitest::PumpUntil([&] { return dialog->GetPath() == m_path; }))
            << "the file dialog did not take " << m_path << ": " << dialog->GetPath();
        return wxID_OK;
    }

private:
    wxString m_path;
};

// Runs an export (export()) with its file dialog answered with path and its
// result box with OK; returns the message the box showed.
inline wxString RunExport(const std::function<void()>& exportCall, const wxString& path) {
    // The result box comes once the event loop has handled what waited for it.
    wxString message;
    wxTEST_DIALOG(
        {
            exportCall();
            guitest::WaitUntil([&] { return !message.empty(); }, "the export's result box");
        },
        FileAnswer(path), guitest::MessageAnswer(&message));
    return message;
}

using guitest::ClipboardText;
using guitest::SetClipboardText;

inline std::string FileBytes(const wxString& path) {
    std::ifstream in(path.utf8_string(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The cells Python's csv module reads from the file (as UTF-8): one cell a line
// (a line feed inside a cell written as "\\n"), an empty line after each row.
inline std::string PythonCsvCells(const wxString& path) {
    const std::string script = guitest::TestHome() + "readcsv.py";
    std::ofstream(script) << "import csv, sys\n"
                             "for row in csv.reader(open(sys.argv[1], encoding='utf-8', newline='')):\n"
                             "    for cell in row:\n"
                             "        sys.stdout.write(cell.replace('\\n', '\\\\n') + '\\n')\n"
                             "    sys.stdout.write('\\n')\n";
    const std::string command = "python3 '" + script + "' '" + path.utf8_string() + "'";
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n = 0;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
            out.append(buffer, n);
        }
        EXPECT_EQ(pclose(pipe), 0) << command;
    }
    return out;
}

}  // namespace kittest
