// The load of a settings file of 16 MiB (graphs: 8 MiB, name tables: 32 MiB, their limits) in the costly
// shapes, for every settings kind, against expat's own bare parse of the same bytes in the same run: the
// counter "ratio" is the load's CPU time over that parse's (at most 2), the median of rounds taken side by
// side, many for a small file. "file_us" is what any reader pays to have the file's bytes (open, fstat,
// read, close: system calls, at most 0.1 ms), and "ratio_past_file" the load past that over the parse. Both
// run on memory the allocator keeps (KeepFreedMemory); "faults" and "expat_faults" are each one's page
// faults a round. A kind that holds only numbers has no long values to grow, so its "LongValues" is the
// file as written, under 1 KB: a parse of a few hundred bytes, where the file's fixed cost is most of the
// load. "ProgramDefault" is the program's own default file of the kind, where it ships one (1.9 to 5.5 KB).
// The shapes grow the file the kind's component writes itself: one start tag with as many distinct
// attributes as fit, one text of as many characters as fit (in the first element holding a text, or in a
// name, where the kind has one), every text that is not a number just under the longest a text may be, as
// many as fit (in several named entries where the kind has them); and, for the name table, as many short
// entries of either table, one address repeated, names just under the bound, names spelled as character
// references, and 70,000 physical entries of 200-character names (past the table's limit).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ExpatReference.h"
#include "ScratchFolder.h"
#include "probecore/config/ConfigArchive.h"
#include "probecore/config/ConfigManagerLocal.h"
#include "probecore/config/FilterConfigLocal.h"
#include "probecore/config/GeneralConfigLocal.h"
#include "probecore/config/NameTableLocal.h"
#include "probecore/config/SettingsXmlGuard.h"
#include "probecore/include/FilterData.h"
#include "probecore/include/IGraphConfig.h"

namespace {

using benchsupport::BareParse;
using benchsupport::ThreadFaults;
using benchsupport::ThreadSeconds;

// The largest a file of the kind may be read at: 16 MiB, graphs 8 MiB, name tables 32 MiB.
size_t FileBytes(IConfigManager::Slot slot) {
    return slot == IConfigManager::SLOT_GRAPH        ? IGraphConfig::kMaxImportBytes
           : slot == IConfigManager::SLOT_NAME_TABLE ? kMaxNameImportBytes
                                                     : kMaxSettingsBytes;
}

// The folder the files are written in, removed at exit.
const std::string& Folder() {
    static const benchsupport::ScratchFolder folder("tarvine-settings-bench");
    return folder.Path();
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
    // Writes a sound file of the kind holding the text "name-to-grow" where a user's name goes,
    // in as many entries as given where the kind has a list (the first "name-to-grow", the
    // others after it); null: the component's own defaults are written.
    std::function<bool(const std::string&, unsigned)> writeNamed;
};

const std::string kMark = "name-to-grow";

std::wstring MarkNumber(unsigned i) {
    return i == 0 ? L"name-to-grow" : L"name-to-grow-" + std::to_wstring(i);
}

const Kind kKinds[] = {
    {"general", IConfigManager::SLOT_GENERAL,
     [](const std::string& path, unsigned count) {
         GeneralConfigLocal general;
         for (unsigned i = count; i-- > 0;) {
             general.AddRecentFile(MarkNumber(i));
         }
         return general.Save(path);
     }},
    {"dissect", IConfigManager::SLOT_DISSECT, nullptr},
    {"protocol", IConfigManager::SLOT_PROTO, nullptr},
    {"graph", IConfigManager::SLOT_GRAPH, nullptr},
    {"filter", IConfigManager::SLOT_FILTER,
     [](const std::string& path, unsigned count) {
         FilterConfigLocal filters;
         for (unsigned i = 0; i < count; ++i) {
             auto* filter = new FilterData;
             filter->SetName(MarkNumber(i).c_str());
             filters.GetFilters().push_back(filter);
         }
         return filters.Save(path);
     }},
    {"nametable", IConfigManager::SLOT_NAME_TABLE,
     [](const std::string& path, unsigned count) {
         NameTableLocal table;
         for (unsigned i = 0; i < count; ++i) {
             if (table.AddEntry(
                     ENTRY_NAME_IP,
                     {L"10.0." + std::to_wstring(i >> 8) + L"." + std::to_wstring(i & 255), MarkNumber(i), 0},
                     false) != RESULT_OK) {
                 return false;
             }
         }
         return table.Save(path);
     }},
    {"eventsetting", IConfigManager::SLOT_EVENT_SETTING, nullptr},
    {"advancedevent", IConfigManager::SLOT_ADV_EVENT, nullptr},
    {"statisticevent", IConfigManager::SLOT_STAT_EVENT, nullptr},
    {"packetevent", IConfigManager::SLOT_PKT_EVENT, nullptr},
    {"component", IConfigManager::SLOT_COMPONENT, nullptr},
};

// The file the kind's component writes: with a name to grow where it has one, in count entries.
std::string Sample(const Kind& kind, unsigned count = 1) {
    const std::string path = Folder() + kind.name + ".sample.xml";
    if (kind.writeNamed) {
        kind.writeNamed(path, count);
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

// Every text of the kind's file that is not a number (its strings, in as many entries as
// its list may hold) just under the longest a text may be, as many as fit.
std::string LongValues(const Kind& kind) {
    const size_t kFileBytes = FileBytes(kind.slot);
    const std::string sample = Sample(kind, 100);
    const std::string value(kMaxXmlTextCharacters - 1, 'n');
    std::string out;
    size_t at = 0;
    for (size_t open = sample.find('>'); open != std::string::npos; open = sample.find('>', at)) {
        const size_t close = sample.find('<', open + 1);
        if (close == std::string::npos || sample.compare(close, 2, "</") != 0) {
            out.append(sample, at, (close == std::string::npos ? sample.size() : close) - at);
            at = close == std::string::npos ? sample.size() : close;
            continue;
        }
        const std::string_view text(sample.data() + open + 1, close - open - 1);
        out.append(sample, at, open + 1 - at);
        if (!text.empty() && text.find_first_not_of("0123456789-. \t\n") != std::string_view::npos &&
            out.size() + value.size() + (sample.size() - close) <= kFileBytes) {
            out += value;
        } else {
            out += text;
        }
        at = close;
    }
    return out.append(sample, at);
}

// A name table of one table's entries, each made by item(i) from the item Save writes
// second (without the class attributes of the first), up to bytes (the kind's limit
// when 0) or count entries; empty for another kind.
std::string TableOf(const Kind& kind, EntryNameType list, const std::function<std::string(size_t)>& item,
                    size_t bytes = 0, size_t count = SIZE_MAX) {
    if (kind.slot != IConfigManager::SLOT_NAME_TABLE) {
        return std::string();
    }
    const size_t kFileBytes = bytes != 0 ? bytes : FileBytes(kind.slot);
    const std::string path = Folder() + "entries.sample.xml";
    NameTableLocal table;
    const std::wstring first = list == ENTRY_NAME_IP ? L"10.0.0.1" : L"02:00:00:00:00:01";
    table.AddEntry(list, {first, L"a", 0}, false);
    table.Save(path);
    std::string sample = ReadAll(path);
    const char* element = list == ENTRY_NAME_IP ? "m_ipEntryTable" : "m_phyEntryTable";
    const size_t end = sample.find("</item>", sample.find(element)) + 7;
    std::string items;
    size_t made = 1;
    for (size_t i = 1; made < count; ++i, ++made) {
        const std::string next = item(i);
        if (sample.size() + items.size() + next.size() + 16 > kFileBytes) {
            break;
        }
        items += next;
    }
    sample.insert(end, items);
    const size_t counted = sample.find("<count>1</count>", sample.find(element));
    return sample.replace(counted, 16, "<count>" + std::to_string(made) + "</count>");
}

std::string Ip(size_t i) {
    return std::to_string(10 + (i >> 16) % 200) + "." + std::to_string((i >> 8) & 255) + "." +
           std::to_string(i & 255);
}

std::string Mac(size_t i) {
    char text[18];
    std::snprintf(text, sizeof text, "02:00:00:%02zx:%02zx:%02zx", (i >> 16) & 255, (i >> 8) & 255, i & 255);
    return text;
}

std::string Item(const std::string& address, const std::string& name) {
    return "\n\t\t<item>\n\t\t\t<item.entry>" + address + "</item.entry>\n\t\t\t<item.name>" + name +
           "</item.name>\n\t\t\t<item.color>0</item.color>\n\t\t</item>";
}

// Short distinct entries of the IP table up to the kind's bytes.
std::string ShortEntries(const Kind& kind) {
    return TableOf(kind, ENTRY_NAME_IP,
                   [](size_t i) { return Item(Ip(i + 2), std::string(1, 'a' + i % 26)); });
}

std::string ShortPhysicalEntries(const Kind& kind) {
    return TableOf(kind, ENTRY_NAME_PHYSICAL,
                   [](size_t i) { return Item(Mac(i + 2), std::string(1, 'a' + i % 26)); });
}

// One address in every entry: the last name stays.
std::string OneAddressRepeated(const Kind& kind) {
    return TableOf(kind, ENTRY_NAME_IP, [](size_t i) { return Item("10.0.0.1", "n" + std::to_string(i)); });
}

// Names of one character less than the longest text, which the merge refuses.
std::string LongNames(const Kind& kind) {
    const std::string name(kMaxXmlTextCharacters - 1, 'n');
    return TableOf(kind, ENTRY_NAME_IP, [&](size_t i) { return Item(Ip(i + 2), name); });
}

// Names of 200 characters, each spelled as a character reference.
std::string NamesAsReferences(const Kind& kind) {
    std::string name;
    for (size_t i = 0; i < kMaxEntryNameChars; ++i) {
        name += "&#x" + std::to_string(61 + i % 9) + ";";
    }
    return TableOf(kind, ENTRY_NAME_IP, [&](size_t i) { return Item(Ip(i + 2), name); });
}

// 70,000 physical entries of 200-character names, 50,000 past the table's limit.
std::string LongNamesPastTheLimit(const Kind& kind) {
    const std::string name(kMaxEntryNameChars, 'n');
    return TableOf(
        kind, ENTRY_NAME_PHYSICAL, [&](size_t i) { return Item(Mac(i + 2), name); }, kMaxNameImportBytes,
        70000);
}

// The program's own default file of the kind (1.9 to 5.5 KB), where it ships one.
std::string ProgramDefault(const Kind& kind) {
    const std::filesystem::path data =
        std::filesystem::path(__FILE__).parent_path() / ".." / "probecore" / "config" / "data";
    const std::filesystem::path file = data / (std::string(kind.name) + ".dft");
    return std::filesystem::exists(file) ? ReadAll(file.string()) : std::string();
}

// What any reader pays to have the file's bytes: open, fstat, one read, close, timed
// as ThreadSeconds counts; the system calls are most of reading a file of a few KB.
double FileSeconds(const std::string& path, std::string& bytes) {
    const double start = ThreadSeconds();
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat info {};
    if (fd >= 0 && fstat(fd, &info) == 0) {
        bytes.resize(static_cast<size_t>(info.st_size) + 1);
        bytes.resize(static_cast<size_t>(std::max<ssize_t>(0, read(fd, bytes.data(), bytes.size()))));
    }
    if (fd >= 0) {
        close(fd);
    }
    return ThreadSeconds() - start;
}

// The middle of times (sorted in place).
double Median(std::vector<double>& times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void LoadAs(benchmark::State& state, const Kind& kind, const std::string& text) {
    if (text.empty()) {
        state.SkipWithError("no such shape for this kind");
        return;
    }
    const std::string path = Folder() + kind.name + ".xml";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    // Each round times the reference and the load side by side; a file of a few KB
    // takes microseconds, so it gets more rounds, for a median that neither one slow
    // round nor a few milliseconds of another's load on a shared machine move: the
    // rounds of a file of a few KB span a tenth of a second or more.
    const size_t rounds = std::clamp<size_t>((size_t{1} << 24) / (text.size() + 1), 1, 2000);
    std::vector<double> loads;
    std::vector<double> parses;
    std::vector<double> files;
    std::string bytes;
    double loadFaults = 0;
    double parseFaults = 0;
    bool read = false;
    for (auto _ : state) {
        double took = 0;
        for (size_t round = 0; round < rounds; ++round) {
            double faults = ThreadFaults();
            double start = ThreadSeconds();
            BareParse(text);
            parses.push_back(ThreadSeconds() - start);
            parseFaults += ThreadFaults() - faults;
            files.push_back(FileSeconds(path, bytes));
            Manager manager;
            ConfigBase* component = manager.GetComponent(kind.slot);
            faults = ThreadFaults();
            start = ThreadSeconds();
            read = component->Load(path);
            loads.push_back(ThreadSeconds() - start);
            took += loads.back();
            loadFaults += ThreadFaults() - faults;
        }
        state.SetIterationTime(took / static_cast<double>(rounds));
    }
    const double load = Median(loads);
    const double parse = Median(parses);
    state.counters["expat_ms"] = 1000 * parse;
    state.counters["ratio"] = load / parse;
    // The file's fixed cost, and the load past it over the parse.
    const double file = Median(files);
    state.counters["file_us"] = 1e6 * file;
    state.counters["ratio_past_file"] = (load - file) / parse;
    state.counters["read"] = read ? 1 : 0;
    // Page faults a round, of each.
    state.counters["faults"] = loadFaults / static_cast<double>(loads.size());
    state.counters["expat_faults"] = parseFaults / static_cast<double>(parses.size());
    state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
}

const bool kRegistered = [] {
    benchsupport::KeepFreedMemory();
    const struct {
        const char* name;
        std::string (*make)(const Kind&);
        bool nameTable;  // a shape of the name table alone
    } kShapes[] = {{"ManyAttributes", ManyAttributes, false},
                   {"LongText", LongText, false},
                   {"LongValues", LongValues, false},
                   {"ProgramDefault", ProgramDefault, false},
                   {"ShortEntries", ShortEntries, true},
                   {"ShortPhysicalEntries", ShortPhysicalEntries, true},
                   {"OneAddressRepeated", OneAddressRepeated, true},
                   {"LongNames", LongNames, true},
                   {"NamesAsReferences", NamesAsReferences, true},
                   {"LongNamesPastTheLimit", LongNamesPastTheLimit, true}};
    for (const Kind& kind : kKinds) {
        for (const auto& shape : kShapes) {
            if (shape.nameTable && kind.slot != IConfigManager::SLOT_NAME_TABLE) {
                continue;
            }
            const std::string name = std::string("BM_Settings/") + kind.name + "/" + shape.name;
            const auto make = shape.make;
            benchmark::RegisterBenchmark(name.c_str(),
                                         [&kind, make](benchmark::State& state) { LoadAs(state, kind, make(kind)); })
                ->Unit(benchmark::kMillisecond)
                ->UseManualTime()
                ->Iterations(5);
        }
    }
    return true;
}();

}  // namespace
