// The start-up cost of a name data file of NameResolver::kMaxDataFileBytes whatever its
// shape or encoding, against expat's own bare parse of the same bytes in the same run:
// the counter "ratio" is the load's CPU time over that parse's (at most 2), both on
// memory the allocator keeps (KeepFreedMemory; "faults" and "expat_faults" are each
// one's page faults a round). CPU time of the loading thread is what counts; the data files are read from a configuration
// folder of the benchmark's own, the other data file there a sound empty one.
// KeysCrowdingAnUnkeyedIndex beside SoundEntries, of the same spelling: keys a file
// chose against ordinary ones.
#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

#include "ExpatReference.h"
#include "ScratchFolder.h"
#include "probecore/config/ConfigManagerLocal.h"
#include "probecore/config/NameResolver.h"

namespace {

using benchsupport::BareParse;
using benchsupport::ThreadFaults;
using benchsupport::ThreadSeconds;

// As many pieces as the largest data file holds, between head and tail.
std::string Filled(const std::string& head, const std::function<std::string(size_t)>& piece,
                   const std::string& tail, size_t limit = NameResolver::kMaxDataFileBytes) {
    std::string text = head;
    for (size_t i = 0;; ++i) {
        const std::string next = piece(i);
        if (text.size() + next.size() + tail.size() > limit) {
            break;
        }
        text += next;
    }
    return text + tail;
}

// UTF-16, little-endian with its byte order mark, of text read as Latin-1; each '\x01'
// stands for U+013C, whose first byte in UTF-16 is '<'.
std::string Utf16(const std::string& text) {
    std::string bytes = "\xFF\xFE";
    bytes.reserve(2 * text.size() + 2);
    for (const char c : text) {
        if (c == '\x01') {
            bytes += "\x3C\x01";
        } else {
            bytes += c;
            bytes += '\0';
        }
    }
    return bytes;
}

struct Kind {
    const char* file;
    const char* other;       // the other data file
    const char* otherEmpty;  // a sound one without entries
    std::string root;
    std::string item;
    std::function<std::string(size_t)> key;  // distinct
};

std::string Octets(size_t i) {
    return std::to_string(10 + (i >> 16) % 200) + "." + std::to_string((i >> 8) & 0xff) + "." +
           std::to_string(i & 0xff);
}

std::string Hex(size_t value) {
    static const char kDigits[] = "0123456789abcdef";
    return std::string{kDigits[(value >> 4) & 15], kDigits[value & 15]};
}

const Kind kKinds[] = {
    {"wellknownip.xml", "vendorcode.xml", "<vendorcode/>", "wellknownip", "ip", Octets},
    {"vendorcode.xml", "wellknownip.xml", "<wellknownip/>", "vendorcode", "v",
     [](size_t i) { return Hex(i >> 16) + ":" + Hex(i >> 8) + ":" + Hex(i); }},
};

// The shapes: how a file of the kind is spelled, as large as a data file may be.
struct Shape {
    const char* name;
    std::function<std::string(const Kind&)> make;
};

std::string Head(const Kind& kind) {
    return "<?xml version=\"1.0\"?>\n<" + kind.root + ">\n<" + kind.item + " entry=\"" + kind.key(0) +
           "\" name=\"Doc\"/>\n";
}

std::string Tail(const Kind& kind) {
    return "</" + kind.root + ">\n";
}

std::string Entry(const Kind& kind, size_t i, const std::string& name) {
    return "<" + kind.item + " entry='" + kind.key(i + 1) + "' name='" + name + "'/>";
}

// count distinct attributes after entry and name, each value "\x01" (U+013C in UTF-16)
// or "x".
std::string Crowded(const Kind& kind, bool lt, size_t limit = NameResolver::kMaxDataFileBytes) {
    return Filled(Head(kind) + "<" + kind.item + " entry='" + kind.key(1) + "' name='x'",
                  [lt](size_t i) { return " a" + std::to_string(i) + (lt ? "='\x01'" : "='x'"); },
                  "/>" + Tail(kind), limit);
}

// The same in UTF-16, two bytes a character.
std::string Utf16Crowded(const Kind& kind, bool lt) {
    return Utf16(Crowded(kind, lt, NameResolver::kMaxDataFileBytes / 2 - 1));
}

// Entries each holding child before its end tag.
std::string EndingIn(const Kind& kind, const std::string& child, size_t limit = NameResolver::kMaxDataFileBytes) {
    return Filled(
        Head(kind),
        [&](size_t i) {
            return "<" + kind.item + " entry='" + kind.key(i + 1) + "' name='n'>" + child + "</" + kind.item + ">\n";
        },
        Tail(kind), limit);
}

const Shape kShapes[] = {
    {"SoundEntries",
     [](const Kind& kind) {
         return Filled(Head(kind), [&](size_t i) { return Entry(kind, i, "n") + "\n"; }, Tail(kind));
     }},
    {"ShortEntries",
     [](const Kind& kind) {
         return Filled(
             Head(kind), [&](size_t i) { return Entry(kind, i, "n"); }, Tail(kind));
     }},
    {"LongNames",
     [](const Kind& kind) {
         return Filled(Head(kind), [&](size_t i) { return Entry(kind, i, std::string(4000, 'n')) + "\n"; },
                       Tail(kind));
     }},
    {"OneName16MB",
     [](const Kind& kind) {
         const std::string frame = Head(kind) + Entry(kind, 1, "") + Tail(kind);
         std::string text = Head(kind) + Entry(kind, 1, std::string(NameResolver::kMaxDataFileBytes - frame.size(), 'n'));
         return text + Tail(kind);
     }},
    {"EntriesWithoutNames",
     [](const Kind& kind) {
         return Filled(Head(kind), [&](size_t i) { return "<" + kind.item + " entry='" + kind.key(i + 1) + "'/>\n"; },
                       Tail(kind));
     }},
    {"ManyChildrenOfOneEntry",
     [](const Kind& kind) {
         return Filled(Head(kind) + "<" + kind.item + " entry='" + kind.key(1) + "' name='x'>",
                       [](size_t i) { return "<e" + std::to_string(i) + "/>"; }, "</" + kind.item + ">" + Tail(kind));
     }},
    {"DistinctElementsAsEntries",
     [](const Kind& kind) {
         return Filled(Head(kind), [](size_t i) { return "<e" + std::to_string(i) + "/>"; }, Tail(kind));
     }},
    {"DistinctAttributePerEntry",
     [](const Kind& kind) {
         return Filled(Head(kind),
                       [&](size_t i) {
                           return "<" + kind.item + " entry='" + kind.key(i + 1) + "' name='n' a" + std::to_string(i) +
                                  "=''/>";
                       },
                       Tail(kind));
     }},
    // Names of 200 characters, each a character reference.
    {"NamesAsReferences",
     [](const Kind& kind) {
         std::string name;
         for (size_t i = 0; i < 200; ++i) {
             name += "&#x" + std::to_string(61 + i % 9) + ";";
         }
         return Filled(
             Head(kind), [&](size_t i) { return Entry(kind, i, name) + "\n"; }, Tail(kind));
     }},
    // Keys the standard library's hash puts into the first 16,384 slots of an index of
    // 2^20 (the one of a file this large, or half of it): a file chosen to crowd an
    // index hashed so. The keys are picked by that hash itself, whatever it is.
    {"KeysCrowdingAnUnkeyedIndex",
     [](const Kind& kind) {
         size_t candidate = 0;
         return Filled(
             Head(kind),
             [&](size_t) {
                 while ((std::hash<std::string>()(kind.key(++candidate)) & ((size_t{1} << 20) - 1)) >= 16384) {
                 }
                 return Entry(kind, candidate - 1, "n") + "\n";
             },
             Tail(kind));
     }},
    // One key in every entry: the last name stays.
    {"OneKeyRepeated",
     [](const Kind& kind) {
         return Filled(
             Head(kind), [&](size_t i) { return Entry(kind, 0, "n" + std::to_string(i)) + "\n"; },
             Tail(kind));
     }},
    // Every entry ending in an element the file does not have, nested or not, in UTF-8
    // and in UTF-16.
    {"EntriesEndingInUnknown", [](const Kind& kind) { return EndingIn(kind, "<x/>"); }},
    {"EntriesEndingInNestedUnknown", [](const Kind& kind) { return EndingIn(kind, "<x><y/></x>"); }},
    {"EntriesEndingInUnknownUtf16",
     [](const Kind& kind) { return Utf16(EndingIn(kind, "<x/>", NameResolver::kMaxDataFileBytes / 2 - 1)); }},
    {"EntriesEndingInNestedUnknownUtf16",
     [](const Kind& kind) {
         return Utf16(EndingIn(kind, "<x><y/></x>", NameResolver::kMaxDataFileBytes / 2 - 1));
     }},
    {"ManyAttributesOfOneTag", [](const Kind& kind) { return Crowded(kind, false); }},
    // As many bytes, half as many characters: each value U+013C (whose first byte is
    // '<'), or x.
    {"ManyAttributesUtf16", [](const Kind& kind) { return Utf16Crowded(kind, false); }},
    {"ManyAttributesUtf16WithU013C", [](const Kind& kind) { return Utf16Crowded(kind, true); }},
};

// A configuration folder of its own, removed at exit.
class Manager : public ConfigManagerLocal {
public:
    static Manager& Get() {
        // Made first, so removed last: after the manager's own save at exit.
        static const benchsupport::ScratchFolder folder("tarvine-datafile-bench");
        static Manager manager;
        static const bool set = [] {
            manager.SetBaseDir(folder.Path());
            return true;
        }();
        (void)set;
        return manager;
    }
};

// Loads the data files with text as the kind's file, once a run, and expat's bare
// parse of the same bytes beside it.
void LoadAs(benchmark::State& state, const Kind& kind, const std::string& text) {
    Manager& manager = Manager::Get();
    std::ofstream(manager.GetConfigDir() + kind.file, std::ios::binary | std::ios::trunc) << text;
    std::ofstream(manager.GetConfigDir() + kind.other, std::ios::binary | std::ios::trunc) << kind.otherEmpty;
    double loads = 0;
    double parses = 0;
    double loadFaults = 0;
    double parseFaults = 0;
    for (auto _ : state) {
        double faults = ThreadFaults();
        double start = ThreadSeconds();
        BareParse(text);
        parses += ThreadSeconds() - start;
        parseFaults += ThreadFaults() - faults;
        faults = ThreadFaults();
        start = ThreadSeconds();
        NameResolver::SetConfigManager(&manager);
        benchmark::DoNotOptimize(manager.GetUnreadFiles().size());
        const double load = ThreadSeconds() - start;
        loadFaults += ThreadFaults() - faults;
        loads += load;
        state.SetIterationTime(load);
        // Freeing the tables is the exit's cost, not the start's.
        NameResolver::SetConfigManager(nullptr);
    }
    state.counters["expat_ms"] = 1000 * parses / static_cast<double>(state.iterations());
    state.counters["ratio"] = loads / parses;
    state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
    // Page faults a round, of each.
    state.counters["faults"] = loadFaults / static_cast<double>(state.iterations());
    state.counters["expat_faults"] = parseFaults / static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

const bool kRegistered = [] {
    benchsupport::KeepFreedMemory();
    for (const Kind& kind : kKinds) {
        for (const Shape& shape : kShapes) {
            const std::string name = std::string("BM_DataFile/") + kind.root + "/" + shape.name;
            benchmark::RegisterBenchmark(name.c_str(),
                                         [&kind, &shape](benchmark::State& state) {
                                             LoadAs(state, kind, shape.make(kind));
                                         })
                ->Unit(benchmark::kMillisecond)
                ->UseManualTime()
                ->Iterations(3);
        }
    }
    return true;
}();

}  // namespace
