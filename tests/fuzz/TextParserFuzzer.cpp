// libFuzzer entry of the TextParser target (see FuzzTargets.h).
#include "tests/fuzz/FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::TextParserTarget(data, size);
    return 0;
}
