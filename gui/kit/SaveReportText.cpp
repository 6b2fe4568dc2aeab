/*
 * Turns a save report into translated text for the user. SaveFailureText explains why no file was
 * saved; SaveOmissionText lists packets left out of a file that was saved, and does not look at
 * the refusal, so it suits only a successful save.
 */
#include "gui/kit/SaveReportText.h"

#include <wx/intl.h>
#include <wx/log.h>

// Picks a reason by refusal and puts it under the general failure line, with an empty line
// between. The same-file case returns its own sentence without that line, and None gives the line
// alone.
wxString SaveFailureText(const SaveReport& report) {
    wxString reason;
    switch (report.refusal) {
        case SaveRefusal::SameFile:
            return _("The file is open in Tarvine, please save to another file!");
        case SaveRefusal::CannotCreate:
            // The report must carry a nonzero error number: wxSysErrorMsgStr takes 0 to mean the
            // last system error.
            reason = wxString::Format(_("No file can be made there: %s."), wxSysErrorMsgStr(report.error));
            break;
        case SaveRefusal::WriteFailed:
            reason = wxString::Format(_("Writing the file failed: %s."), wxSysErrorMsgStr(report.error));
            break;
        case SaveRefusal::NothingReadable:
            reason = _("None of the packets can be read.");
            break;
        case SaveRefusal::TimeOutOfRange:
            // Packet 0 stands for no particular packet, so the general sentence is used; 7 names
            // packet 7.
            reason = report.packet != 0
                         ? wxString::Format(_("Packet %u has a time that this file format cannot hold; save it in "
                                              "another format."),
                                            report.packet)
                         : wxString(_("The packets' times cannot be held in this file format; save them in another "
                                      "format."));
            break;
        case SaveRefusal::TooLarge:
            reason = _("The packets need more than 4 GiB, more than this file format can hold; save them in another "
                       "format.");
            break;
        case SaveRefusal::EmptyPacket:
            reason = wxString::Format(_("Packet %u holds no captured bytes, which this file format cannot keep; save "
                                        "it in another format."),
                                      report.packet);
            break;
        case SaveRefusal::None:
            break;
    }
    const wxString failed = _("Save to file failed!");
    return reason.empty() ? failed : failed + "\n\n" + reason;
}

wxString SaveOmissionText(const SaveReport& report) {
    wxString text;
    if (report.tooLong > 0) {
        // The count goes in twice, once to choose the plural form and once to be printed.
        text += wxString::Format(wxPLURAL("%u packet is longer than this file format can hold and was left out.",
                                          "%u packets are longer than this file format can hold and were left out.",
                                          report.tooLong),
                                 report.tooLong);
    }
    if (report.unreadable > 0) {
        text += (text.empty() ? "" : "\n") +
                wxString::Format(wxPLURAL("%u packet could not be read and was left out.",
                                          "%u packets could not be read and were left out.", report.unreadable),
                                 report.unreadable);
    }
    // Empty means nothing was left out, so the caller has nothing to tell. With tooLong 1 and
    // unreadable 3, the saved line is followed by an empty line, then one line for the long packet
    // and one for the 3 unreadable ones.
    return text.empty() ? text : wxString(_("The file was saved.")) + "\n\n" + text;
}
