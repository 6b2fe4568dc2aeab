/*
 * Feeds one input to the configuration components and turns what they make of it into a single
 * string. The bytes go to a file, and a fresh component of each type loads it; those that can
 * import also get it through that path. A read that is accepted must survive a save, load and save
 * round trip, or the process aborts. The steps share fixed file names in one folder, so runs must
 * follow one another.
 */
#include "tests/fuzz/ConfigFuzzTargets.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "probecore/config/AdvEventConfigLocal.h"
#include "probecore/config/ComponentConfigLocal.h"
#include "probecore/config/DissectConfigLocal.h"
#include "probecore/config/EventSettingLocal.h"
#include "probecore/config/FilterConfigLocal.h"
#include "probecore/config/GeneralConfigLocal.h"
#include "probecore/config/GraphConfigLocal.h"
#include "probecore/config/NameTableLocal.h"
#include "probecore/config/PktEventConfigLocal.h"
#include "probecore/config/ProtoConfigLocal.h"
#include "probecore/config/StatEventConfigLocal.h"
#include "tests/fuzz/FuzzFolder.h"

namespace fuzz {
namespace {

// Joined without a separator, so the folder's path has to end in one.
std::string PathOf(const char* name) {
    // The files of one process, removed at exit.
    static const FuzzFolder dir("config");
    return dir.Path() + name;
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A file this program wrote must load back and save the same again: otherwise every
// save loses or changes some of the user's settings.
template <class Component>
void CheckReadsBack(Component& component) {
    // The reread component starts fresh, so it can only match if the saved file itself carries the
    // settings.
    const std::string saved = PathOf("saved.xml");
    const std::string again = PathOf("again.xml");
    Component reread;
    if (!component.Save(saved) || !reread.Load(saved) || !reread.Save(again) ||
        ReadAll(saved) != ReadAll(again)) {
        std::fprintf(stderr, "a loaded configuration did not save and load back the same\n");
        // Aborting makes the fuzzer record the input as a crash.
        std::abort();
    }
    std::remove(saved.c_str());
    std::remove(again.c_str());
}

// The outcome of one read: "-" refused, else the size of what it saves.
template <class Component>
std::string Outcome(bool read, Component& component) {
    // Refusing the input is a valid result, so nothing is saved or compared.
    if (!read) {
        return "- ";
    }
    CheckReadsBack(component);
    const std::string saved = PathOf("outcome.xml");
    // A component that saves 1234 bytes gives "1234 "; the trailing space keeps neighbouring
    // outcomes apart.
    const size_t size = component.Save(saved) ? ReadAll(saved).size() : 0;
    std::remove(saved.c_str());
    return std::to_string(size) + " ";
}

template <class Component>
std::string Load(const std::string& input) {
    Component component;
    const bool read = component.Load(input);
    return Outcome(read, component);
}

// Twice, so the second import replaces what the first one added.
template <class Component>
std::string Import(const std::string& input) {
    Component component;
    // The second import runs only if the first was accepted, and a refusal of either gives "- ".
    const bool read = component.Import(input) && component.Import(input);
    return Outcome(read, component);
}

}  // namespace

std::string ConfigTarget(const uint8_t* data, size_t size) {
    const std::string input = PathOf("input.xml");
    // The temporary stream is closed at the end of this statement, so the bytes are on disk before
    // the first read.
    std::ofstream(input, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), size);
    // The calls may run in any order, but the text keeps the written order: eleven loads, then
    // five imports.
    const std::string outcomes = Load<GeneralConfigLocal>(input) + Load<DissectConfigLocal>(input) +
                                 Load<ProtoConfigLocal>(input) + Load<GraphConfigLocal>(input) +
                                 Load<FilterConfigLocal>(input) + Load<NameTableLocal>(input) +
                                 Load<EventSettingLocal>(input) + Load<AdvEventConfigLocal>(input) +
                                 Load<StatEventConfigLocal>(input) + Load<PktEventConfigLocal>(input) +
                                 Load<ComponentConfigLocal>(input) + Import<GraphConfigLocal>(input) +
                                 Import<FilterConfigLocal>(input) + Import<NameTableLocal>(input) +
                                 Import<StatEventConfigLocal>(input) + Import<PktEventConfigLocal>(input);
    std::remove(input.c_str());
    return outcomes;
}

}  // namespace fuzz
