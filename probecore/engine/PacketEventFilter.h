#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "probecore/engine/PacketScreen.h"
#include "probecore/include/ProbeCoreExport.h"

class ConstructFrame;
class RuleData;

// The compiled rules of one packet event, as the event manager matches them: the
// one call it needs of a compiled filter (Filter::Match), behind this seam so tests
// may give events filters of their own.
class PROBECORE_API PacketEventFilter {
public:
    virtual ~PacketEventFilter();
    // Packet thread; allocates nothing.
    virtual bool Match(const ConstructFrame& frame) const = 0;
    // Passes every frame Match passes (and maybe more). By default every frame.
    virtual PacketScreen Screen() const { return PacketScreen::Any(); }
};

// Compiles a packet event's rules (borrowed; they outlive the filter). Null when
// they cannot be compiled: the event then never matches.
using PacketEventFilterFactory = std::function<std::unique_ptr<PacketEventFilter>(const std::vector<RuleData*>&)>;

// The rules compiled as any filter's (FilterData::CreateFilter).
PROBECORE_API std::unique_ptr<PacketEventFilter> CompilePacketEventFilter(const std::vector<RuleData*>& rules);
