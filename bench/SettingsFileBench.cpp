// The load of a settings file of 16 MiB (graphs: 8 MiB, their limit) in the costly shapes, for every settings kind,
// against expat's own bare parse of the same bytes in the same run: the counter "ratio"
// is the load's CPU time over that parse's (at most 2). The shapes grow the file the
// kind's component writes itself: one start tag with as many distinct attributes as
// fit, one text of as many characters as fit (in the first element holding a text, or
// in a name, where the kind has one), and, for the name table, as many short entries.
#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "ExpatReference.h"
#include "probecore/config/ConfigArchive.h"
#include "probecore/config/ConfigManagerLocal.h"
#include "probecore/config/FilterConfigLocal.h"
#include "probecore/config/GeneralConfigLocal.h"
#include "probecore/config/NameTableLocal.h"
#include "probecore/include/FilterData.h"
#include "probecore/include/IGraphConfig.h"

namespace {

using benchsupport::BareParse;
using benchsupport::ThreadSeconds;

// The largest a file of the kind may be read at: 16 MiB, graphs 8 MiB.
size_t FileBytes(IConfigManager::Slot slot) {
    return slot == IConfigManager::SLOT_GRAPH ? IGraphConfig::kMaxImportBytes : kMaxSettingsBytes;
}

const std::string& Folder() {
    static const std::string folder = [] {
        char pattern[] = "/tmp/tarvine-settings-bench-XXXXXX";
        const char* made = mkdtemp(pattern);
        const std::string path = made != nullptr ? std::string(made) + "/" : std::string("/tmp/");
        std::atexit([] { std::filesystem::remove_all(Folder()); });
        return path;
    }();
    return folder;
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The components by slot, as the manager makes them.
class Manager : public ConfigManagerLocal {
public:
    using ConfigManagerLocal::GetComponent;
};

struct Kind {
    const char* name;
    IConfigManager::Slot slot;
    // Writes a sound file of the kind holding the text "name-to-grow" where a user's name goes;
    // null: the component's own defaults are written.
    std::function<bool(const std::string&)> writeNamed;
};

const std::string kMark = "name-to-grow";

const Kind kKinds[] = {
    {"general", IConfigManager::SLOT_GENERAL,
     [](const std::string& path) {
         GeneralConfigLocal general;
         general.AddRecentFile(L"name-to-grow");
         return general.Save(path);
     }},
    {"dissect", IConfigManager::SLOT_DISSECT, nullptr},
    {"protocol", IConfigManager::SLOT_PROTO, nullptr},
    {"graph", IConfigManager::SLOT_GRAPH, nullptr},
    {"filter", IConfigManager::SLOT_FILTER,
     [](const std::string& path) {
         FilterConfigLocal filters;
         auto* filter = new FilterData;
         filter->SetName(L"name-to-grow");
         filters.GetFilters().push_back(filter);
         return filters.Save(path);
     }},
    {"nametable", IConfigManager::SLOT_NAME_TABLE,
     [](const std::string& path) {
         NameTableLocal table;
         return table.AddEntry(ENTRY_NAME_IP, {L"10.0.0.1", L"name-to-grow", 0}, false) == RESULT_OK &&
                table.Save(path);
     }},
    {"eventsetting", IConfigManager::SLOT_EVENT_SETTING, nullptr},
    {"advancedevent", IConfigManager::SLOT_ADV_EVENT, nullptr},
    {"statisticevent", IConfigManager::SLOT_STAT_EVENT, nullptr},
    {"packetevent", IConfigManager::SLOT_PKT_EVENT, nullptr},
    {"component", IConfigManager::SLOT_COMPONENT, nullptr},
};

// The file the kind's component writes: with a name to grow where it has one.
std::string Sample(const Kind& kind) {
    const std::string path = Folder() + kind.name + ".sample.xml";
    if (kind.writeNamed) {
        kind.writeNamed(path);
    } else {
        Manager manager;
        manager.GetComponent(kind.slot)->Save(path);
    }
    return ReadAll(path);
}

// One start tag (the kind's own root element) with distinct attributes up to kFileBytes.
std::string ManyAttributes(const Kind& kind) {
    const size_t kFileBytes = FileBytes(kind.slot);
    std::string sample = Sample(kind);
    // The element after the archive's own.
    const size_t archive = sample.find("<boost_serialization");
    const size_t root = sample.find('<', sample.find('>', archive) + 1);
    const size_t at = sample.find_first_of(" />", root);
    std::string attributes;
    for (size_t i = 0; sample.size() + attributes.size() + 16 < kFileBytes; ++i) {
        const std::string next = " a" + std::to_string(i) + "=\"\"";
        if (sample.size() + attributes.size() + next.size() > kFileBytes) {
            break;
        }
        attributes += next;
    }
    return sample.insert(at, attributes);
}

// One text as long as fits: the name where the kind has one, else the first text.
std::string LongText(const Kind& kind) {
    const size_t kFileBytes = FileBytes(kind.slot);
    std::string sample = Sample(kind);
    size_t at = sample.find(kMark);
    size_t length = kMark.size();
    if (at == std::string::npos) {
        const size_t end = sample.find("</");
        at = sample.rfind('>', end) + 1;
        length = end - at;
    }
    return sample.replace(at, length, std::string(kFileBytes - (sample.size() - length), 'n'));
}

// A name table of short distinct entries up to kFileBytes.
std::string ShortEntries(const Kind& kind) {
    if (kind.slot != IConfigManager::SLOT_NAME_TABLE) {
        return std::string();
    }
    const size_t kFileBytes = FileBytes(kind.slot);
    const std::string path = Folder() + "entries.sample.xml";
    NameTableLocal table;
    table.AddEntry(ENTRY_NAME_IP, {L"10.0.0.1", L"a", 0}, false);
    table.AddEntry(ENTRY_NAME_IP, {L"10.0.0.2", L"b", 0}, false);
    table.Save(path);
    std::string sample = ReadAll(path);
    // The second item as written, without the class attributes of the first.
    const size_t second = sample.find("<item>", sample.find("10.0.0.1"));
    const size_t end = sample.find("</item>", second) + 7;
    const std::string item = sample.substr(second, end - second);
    std::string items;
    size_t count = 2;
    for (size_t i = 3;; ++i, ++count) {
        std::string next = item;
        next.replace(next.find("10.0.0.2"), 8,
                     std::to_string(10 + (i >> 16) % 200) + "." + std::to_string((i >> 8) & 255) + "." +
                         std::to_string(i & 255));
        if (sample.size() + items.size() + next.size() + 8 > kFileBytes) {
            break;
        }
        items += next;
    }
    sample.insert(end, items);
    const size_t counted = sample.find("<count>2</count>", sample.find("m_ipEntryTable"));
    return sample.replace(counted, 16, "<count>" + std::to_string(count) + "</count>");
}

void LoadAs(benchmark::State& state, const Kind& kind, const std::string& text) {
    if (text.empty()) {
        state.SkipWithError("no such shape for this kind");
        return;
    }
    const std::string path = Folder() + kind.name + ".xml";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    double loads = 0;
    double parses = 0;
    bool read = false;
    for (auto _ : state) {
        double start = ThreadSeconds();
        BareParse(text);
        parses += ThreadSeconds() - start;
        Manager manager;
        ConfigBase* component = manager.GetComponent(kind.slot);
        start = ThreadSeconds();
        read = component->Load(path);
        const double load = ThreadSeconds() - start;
        loads += load;
        state.SetIterationTime(load);
    }
    state.counters["expat_ms"] = 1000 * parses / static_cast<double>(state.iterations());
    state.counters["ratio"] = loads / parses;
    state.counters["read"] = read ? 1 : 0;
    state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
}

const bool kRegistered = [] {
    const struct {
        const char* name;
        std::string (*make)(const Kind&);
    } kShapes[] = {{"ManyAttributes", ManyAttributes}, {"LongText", LongText}, {"ShortEntries", ShortEntries}};
    for (const Kind& kind : kKinds) {
        for (const auto& shape : kShapes) {
            if (shape.make == ShortEntries && kind.slot != IConfigManager::SLOT_NAME_TABLE) {
                continue;
            }
            const std::string name = std::string("BM_Settings/") + kind.name + "/" + shape.name;
            const auto make = shape.make;
            benchmark::RegisterBenchmark(name.c_str(),
                                         [&kind, make](benchmark::State& state) { LoadAs(state, kind, make(kind)); })
                ->Unit(benchmark::kMillisecond)
                ->UseManualTime()
                ->Iterations(3);
        }
    }
    return true;
}();

}  // namespace
