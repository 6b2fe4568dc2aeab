#include "probecore/engine/PacketEventFilter.h"

#include "probecore/engine/Rule.h"
#include "probecore/include/RuleData.h"

namespace {

// A packet event's rules compiled as any filter's (FilterData::CreateFilter) and
// matched as Filter::Match matches them, from the rules themselves in this one
// call: every event is asked for every packet.
class CompiledPacketEventFilter : public PacketEventFilter {
public:
    explicit CompiledPacketEventFilter(std::vector<std::unique_ptr<Rule>> rules)
        : m_rules(std::move(rules)) {}
    // A frame some rule matches passes that rule's screen.
    PacketScreen Screen() const override {
        PacketScreen screen = PacketScreen::None();
        for (const std::unique_ptr<Rule>& rule : m_rules) {
            rule->AddScreen(screen);
        }
        return screen;
    }
    bool Match(const ConstructFrame& frame) const override {
        for (const std::unique_ptr<Rule>& rule : m_rules) {
            if (rule->Match(frame)) {
                return true;
            }
        }
        return false;
    }

private:
    std::vector<std::unique_ptr<Rule>> m_rules;
};

}  // namespace

PacketEventFilter::~PacketEventFilter() = default;

std::unique_ptr<PacketEventFilter> CompilePacketEventFilter(const std::vector<RuleData*>& rules) {
    std::vector<std::unique_ptr<Rule>> compiled;
    for (const RuleData* rule : rules) {
        if (rule == nullptr) {
            continue;
        }
        if (std::unique_ptr<Rule> made = rule->CreateRule()) {
            compiled.push_back(std::move(made));
        }
    }
    return std::make_unique<CompiledPacketEventFilter>(std::move(compiled));
}
