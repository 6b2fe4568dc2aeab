#pragma once

#include "probecore/engine/ConstructFrame.h"
#include "probecore/include/ProbeCoreExport.h"

// One reassembled IPv4 datagram as a frame record: the link and IP headers of the
// fragment that arrived first, followed by the whole payload. Owned by its
// IpReassembly entry; data points into the entry's buffer.
class PROBECORE_API IpReassFrame : public ConstructFrame {
public:
    IpReassFrame() = default;
    ~IpReassFrame() override;
};
