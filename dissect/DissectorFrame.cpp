#include "dissect/DissectorFrame.h"

#include <cstdio>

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
    info.info.clear();
    if (tree) {
        ProtocolTree* node = AddProtocolNode(tree, 0, 0, nullptr);
        node->SetValueV("No.%u, %u bytes on wire, %u bytes captured", info.index + 1, info.wireLength,
                        info.capturedLength);
        char time[VaeUtil::TEXT_BUFFER];
        VaeUtil::FormatAbsTime(info.timestamp, info.timeResolution, time);
        node->AddSubNode("Arrival Time", "frame.time", "%s", time);
        node->AddSubNode("Frame Number", "frame.number", "%u", info.index + 1);
        node->AddSubNode("Status", "frame.status", "0x%08x", info.phyErrors);
        node->AddSubNode("Frame Length", "frame.pkt_len", "%u", info.wireLength);
        node->AddSubNode("Capture Length", "frame.cap_len", "%u", info.capturedLength);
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
        if (frame.cutAtCapture) {
            MarkCutAtCapture(info, tree);
        }
    } catch (const SlicedException&) {
        MarkCutAtCapture(info, tree);
    } catch (const VaeException& e) {
        // protocol names the innermost layer that started: the one that ran out of bytes.
        if (tree) {
            char text[256];
            std::snprintf(text, sizeof text, "[Malformed packet: %.*s]", static_cast<int>(info.protocol.size()),
                          info.protocol.data());
            tree->AddSubNode("Malformed", "Malformed", FT_TEXT, 0, 0, -1, text);
        }
        frame.malformed = e.what();
    }
}

void DissectorFrame::MarkCutAtCapture(PacketInfo& info, ProtocolTree* tree) {
    // Cut at capture: not the packet's fault, so it is marked but not logged.
    static const char kMark[] = "[Packet size limited during capture]";
    if (info.info.empty()) {
        info.info = kMark;
    } else {
        info.AppendInfo(" %s", kMark);
    }
    if (tree) {
        char text[256];
        std::snprintf(text, sizeof text, "[Packet size limited during capture: %.*s truncated]",
                      static_cast<int>(info.protocol.size()), info.protocol.data());
        tree->AddSubNode("Malformed", "Malformed", FT_TEXT, 0, 0, -1, text);
    }
}
