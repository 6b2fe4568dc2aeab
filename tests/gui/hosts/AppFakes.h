/*
 * Replaces AppFlow and AppObject with plain public maps and vectors that a test fills and may
 * change between two refreshes. The getters look straight into these containers, so a change shows
 * at the next call, and an index that was not set reads as false, 0 or an empty string.
 */
#pragma once

// Application and flow records with figures a test sets, for the application
// views' counters, lists and trees without an engine.

#include <map>
#include <string>
#include <vector>

#include "probecore/include/AppFlow.h"
#include "probecore/include/AppObject.h"

namespace apptest {

class FakeFlow : public AppFlow {
public:
    bool GetBoolAttr(uint32_t index) const override { return Find(bools, index, false); }
    uint32_t GetIntAttr(uint32_t index) const override { return Find(ints, index, 0u); }
    uint64_t GetU64Attr(uint32_t index) const override { return Find(u64s, index, uint64_t(0)); }
    std::string GetStringAttr(uint32_t index) const override { return Find(strings, index, std::string()); }
    uint16_t GetAppId() const override { return 1002; }
    uint32_t GetSerial() const override { return serial; }

    std::map<uint32_t, bool> bools;
    std::map<uint32_t, uint32_t> ints;
    std::map<uint32_t, uint64_t> u64s;
    std::map<uint32_t, std::string> strings;
    uint32_t serial = 1;

private:
    // T is deduced from the map and from the fallback alike, so callers pass 0u or uint64_t(0); a
    // plain 0 would deduce int and not compile. Lookups insert nothing.
    template <class T>
    static T Find(const std::map<uint32_t, T>& values, uint32_t index, T otherwise) {
        const auto found = values.find(index);
        return found != values.end() ? found->second : otherwise;
    }
};

class FakeApp : public AppObject {
public:
    double GetStatistic(uint32_t counter) const override {
        const auto found = statistics.find(counter);
        return found != statistics.end() ? found->second : 0.0;
    }
    // Appends to out without clearing it. Tables other than 0 add nothing.
    void GetStringTable(uint32_t table, std::vector<std::string>& out) const override {
        if (table == 0) {
            out.insert(out.end(), strings.begin(), strings.end());
        }
    }
    AppFlow* GetFlow(uint32_t index) const override {
        return index < flows.size() ? flows[index] : nullptr;
    }
    uint32_t GetResetGeneration() const override { return generation; }
    uint16_t GetAppId() const override { return 1002; }
    std::wstring GetName() const override { return name; }
    std::wstring GetDescription() const override { return L""; }

    std::map<uint32_t, double> statistics;
    std::vector<std::string> strings;
    // Not owned: the test keeps the records alive. The current-flows statistic is set separately,
    // so the two can disagree, and an entry may be null.
    std::vector<AppFlow*> flows;
    uint32_t generation = 0;  // moved by a test that drops the flows
    std::wstring name = L"HTTP";
};

}  // namespace apptest
