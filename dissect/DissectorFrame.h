#pragma once

#include "dissect/Dissector.h"

class HandOffTable;

// "Frame": the root of every decode. Describes the frame, dispatches on the
// trace file's medium, turns a read past the frame's bytes into the packet's
// sliced or malformed mark, and finally shows the unclaimed bytes ("Extra").
class DISSECT_API DissectorFrame : public Dissector {
public:
    explicit DissectorFrame(DissectorRegistry& registry);
    void Dissect(DissectFrame& frame, PacketInfo& info, ProtocolTree* tree) override;
    void Link() override;

private:
    void DissectMedium(DissectFrame& frame, PacketInfo& info, ProtocolTree* tree);
    // The mark of a frame whose decode ran into the capture cut.
    static void MarkCutAtCapture(PacketInfo& info, ProtocolTree* tree);

    Dissector* m_extra = nullptr;
    Dissector* m_autoNeg = nullptr;
    const HandOffTable* m_media = nullptr;
};
