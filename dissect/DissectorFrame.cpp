/*
 * Describes the frame, then sends its bytes to the auto-negotiation dissector or, through
 * "medium.type", to the medium's dissector, and finally to the one for extra bytes. Read failures
 * below the medium hand-off are caught in DissectMedium, so the last step still runs, from the
 * offset the failed layer left. Link has to run before Dissect, which uses the looked-up
 * dissectors without a null check.
 */
#include "dissect/DissectorFrame.h"

#include <cstdio>

#include "basekit/TextLine.h"
#include "basekit/VaeUtil.h"
#include "dissect/DissectorRegistry.h"

DissectorFrame::DissectorFrame(DissectorRegistry& registry)
    : Dissector(registry, "Frame Information", "Frame") {}

void DissectorFrame::Link() {
    m_extra = Require("Extra");
    m_autoNeg = Require("AutoNeg");
    m_media = m_registry->GetTable("medium.type");
}

void DissectorFrame::Dissect(DissectFrame& frame, PacketInfo& info, ProtocolTree* tree) {
    info.protocol = "Frame";
    // Emptied first, so that MarkCutAtCapture can tell from an empty text that no layer of this
    // decode has written a summary.
    info.info.clear();
    if (tree) {
        // Every packet's first nodes: built without printf.
        ProtocolTree* node = AddProtocolNode(tree, 0, 0);
        {
            TextLine line(node->ValueText());
            line.PutLiteral("No.");
            // The index counts from 0, the shown number from 1: index 0 reads "No.1".
            line.PutDecimal(info.index + 1);
            line.PutLiteral(", ");
            line.PutDecimal(info.wireLength);
            line.PutLiteral(" bytes on wire, ");
            line.PutDecimal(info.capturedLength);
            line.PutLiteral(" bytes captured");
        }
        char time[VaeUtil::TEXT_BUFFER];
        VaeUtil::FormatAbsTime(info.timestamp, info.timeResolution, time);
        node->AddSubNode("Arrival Time", "frame.time", FT_NONE, 0, 0, -1, time);
        const auto addNumber = [node](const char* name, const char* abbrev, uint32_t value) {
            TextLine(node->AddSubNode(name, abbrev, FT_NONE, 0, 0, -1)->ValueText()).PutDecimal(value);
        };
        addNumber("Frame Number", "frame.number", info.index + 1);
        {
            TextLine line(node->AddSubNode("Status", "frame.status", FT_NONE, 0, 0, -1)->ValueText());
            line.PutLiteral("0x");
            line.PutHex(info.phyErrors, 8, false);
        }
        addNumber("Frame Length", "frame.pkt_len", info.wireLength);
        addNumber("Capture Length", "frame.cap_len", info.capturedLength);
    }

    if (frame.status != 0) {
        // Auto-negotiation frames carry no medium header.
        m_autoNeg->Dissect(frame, info, tree);
    } else {
        DissectMedium(frame, info, tree);
    }
    // Also after a caught exception: whatever no layer claimed shows here.
    m_extra->Dissect(frame, info, tree);
}

void DissectorFrame::DissectMedium(DissectFrame& frame, PacketInfo& info, ProtocolTree* tree) {
    try {
        if (!HandOff(m_media, info.mediumType, frame, info, tree)) {
            info.info = "[Unsupported network medium type]";
        }
        // A layer can report the cut through this flag without throwing. An exception skips this
        // test, so the mark is added once either way.
        if (frame.cutAtCapture) {
            MarkCutAtCapture(info, tree);
        }
    } catch (const SlicedException&) {
        // Unlike the malformed case below, this leaves frame.malformed untouched.
        MarkCutAtCapture(info, tree);
    } catch (const VaeException& e) {
        // protocol names the innermost layer that started: the one that ran out of bytes.
        if (tree) {
            char text[256];
            std::snprintf(text, sizeof text, "[Malformed packet: %s]", info.protocol.c_str());
            tree->AddSubNode("Malformed", "Malformed", FT_TEXT, 0, 0, -1, text);
        }
        // Set outside the tree test, so a decode without a tree reports the failure too.
        frame.malformed = e.what();
    }
}

void DissectorFrame::MarkCutAtCapture(PacketInfo& info, ProtocolTree* tree) {
    // Cut at capture: not the packet's fault, so it is marked but not logged.
    static const char kMark[] = "[Packet size limited during capture]";
    // A summary already written is kept: "Redirect" becomes "Redirect [Packet size limited during
    // capture]".
    if (info.info.empty()) {
        info.info = kMark;
    } else {
        info.AppendInfo(" %s", kMark);
    }
    if (tree) {
        char text[256];
        std::snprintf(text, sizeof text, "[Packet size limited during capture: %s truncated]",
                      info.protocol.c_str());
        tree->AddSubNode("Malformed", "Malformed", FT_TEXT, 0, 0, -1, text);
    }
}
