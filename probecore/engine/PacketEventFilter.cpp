#include "probecore/engine/PacketEventFilter.h"

#include "probecore/engine/Filter.h"
#include "probecore/include/FilterData.h"

namespace {

// A packet event's rules compiled as any filter's.
class CompiledPacketEventFilter : public PacketEventFilter {
public:
    explicit CompiledPacketEventFilter(std::unique_ptr<Filter> filter) : m_filter(std::move(filter)) {}
    bool Match(const ConstructFrame& frame) const override { return m_filter->Match(frame); }

private:
    std::unique_ptr<Filter> m_filter;
};

}  // namespace

PacketEventFilter::~PacketEventFilter() = default;

std::unique_ptr<PacketEventFilter> CompilePacketEventFilter(const std::vector<RuleData*>& rules) {
    std::unique_ptr<Filter> filter = FilterData::CreateFilter(rules);
    if (filter == nullptr) {
        return nullptr;
    }
    return std::make_unique<CompiledPacketEventFilter>(std::move(filter));
}
