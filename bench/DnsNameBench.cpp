// DNS names, from the wire to the screen.
//
// - DomainName/dots: VaeUtil::GetDomainName over a name of 30 labels of 7 bytes
//   (240 wire bytes, near the 255 cap), reached through a compression pointer as
//   an answer's owner is; dots:1 puts a dot inside every label, each written
//   escaped. The text goes to one reused string, as the decoders keep theirs.
// - DnsAnswers/dots: the engine's DNS application over a response holding that
//   name as its question and 20 A answers whose owners point to it: every
//   answer's owner decoded and learnt as the name of its address. Per packet.
// - DisplayNames/kind: the display text (Utf8ToDisplay) of 1000 host names, as
//   the views make it for every drawn row and legend: ASCII names, names with an
//   escaped dot as GetDomainName writes them, Latin names with accents, and
//   Hebrew and Arabic names with digits (right to left), Russian names, names
//   whose first label is Cyrillic letters that draw as Latin ones (written out),
//   names holding a no-break space (written out), Japanese names. Per name.
// - ProseAgainstNames/kind: the prose display of those names against the name
//   display, timed in turns: "ratio" is the prose display's time over the name's.
// - LongLabel/kind: the display text of one label of 256 KiB of a kind against a
//   Russian word's label of the same size, timed in turns on the thread's CPU
//   clock in the same run: "ratio" is the kind's cost a byte over the Russian
//   one's, which stays the same at any length (the display grows linearly). Kinds: Russian (1), Cyrillic
//   letters that draw as Latin ones, mathematical bold letters, Cyrillic with Latin letters (two scripts),
//   Cyrillic with a mark after each letter, with a soft hyphen after each, pictographs joined by joiners that
//   make no sequence, Armenian letters that draw as ASCII ones, Arabic letters with a non-joiner after each,
//   families (recommended emoji ZWJ sequences) with a space after each, and runs joined throughout: families,
//   men, kisses with skin tones, mixed sequences (flags, eye in speech bubble, a family of four); Han with Latin,
//   Hangul with hanja, kanji with both kana, decomposed accents, a Turkish word, Greek with an accent, Latin
//   with a Devanagari digit, fullwidth letters, Cyrillic look-alikes with a mark past U+FFFF, Arabic with
//   Arabic-Indic digits and an ASCII one (written out) after each word, a number of ASCII and Arabic-Indic
//   digits ("2024\u0661\u0662", the Arabic-Indic ones written out).

#include <benchmark/benchmark.h>
#include <time.h>

#include <memory>
#include <string>
#include <vector>

#include "basekit/text/DisplayText.h"
#include "basekit/VaeUtil.h"
#include "probecore/engine/ConstructFrame.h"
#include "probecore/engine/VaEngine.h"
#include "probecore/include/AppObject.h"
#include "probecore/stats/AppManager.h"
#include "probecore/stats/NetProcessor.h"

namespace {

constexpr uint32_t kNameLabels = 30;
constexpr uint32_t kAnswers = 20;
constexpr uint32_t kQuestionOffset = 12;

void PutBe16(std::vector<uint8_t>& out, uint16_t value) {
    out.push_back(uint8_t(value >> 8));
    out.push_back(uint8_t(value));
}

// A DNS response: the name of kNameLabels labels ("label00" or, dots, "lab.l00")
// as its question, then kAnswers A records 10.1.0.n whose owners point to it.
std::vector<uint8_t> DnsResponse(bool dots) {
    std::vector<uint8_t> message;
    for (const uint16_t field : {uint16_t(0x1234), uint16_t(0x8180), uint16_t(1), uint16_t(kAnswers), uint16_t(0),
                                 uint16_t(0)}) {
        PutBe16(message, field);
    }
    for (uint32_t i = 0; i < kNameLabels; ++i) {
        const std::string label = (dots ? "lab.l" : "label") + std::to_string(10 + i);
        message.push_back(uint8_t(label.size()));
        message.insert(message.end(), label.begin(), label.end());
    }
    message.push_back(0);
    PutBe16(message, 1);  // A
    PutBe16(message, 1);  // IN
    for (uint32_t n = 0; n < kAnswers; ++n) {
        PutBe16(message, 0xC000 | kQuestionOffset);
        PutBe16(message, 1);
        PutBe16(message, 1);
        PutBe16(message, 0);
        PutBe16(message, 300);  // TTL
        PutBe16(message, 4);
        for (const uint8_t byte : {uint8_t(10), uint8_t(1), uint8_t(0), uint8_t(n)}) {
            message.push_back(byte);
        }
    }
    return message;
}

void BM_DomainName(benchmark::State& state) {
    const std::vector<uint8_t> message = DnsResponse(state.range(0) != 0);
    // The first answer's owner: the pointer to the question's name.
    const uint32_t owner = uint32_t(message.size()) - kAnswers * 16;
    std::string name;
    name.reserve(512);
    int used = 0;
    for (auto _ : state) {
        name.clear();
        used += VaeUtil::GetDomainName(message.data(), uint32_t(message.size()), owner, name);
        benchmark::DoNotOptimize(name.data());
    }
    benchmark::DoNotOptimize(used);
    state.counters["text bytes"] = double(name.size());
    state.counters["names/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_DomainName)->ArgName("dots")->Arg(0)->Arg(1)->Iterations(2000000);

// Ethernet, IPv4 10.0.0.53 > 10.0.0.2, UDP 53 > 40000 carrying message, parsed
// into frame; bytes must outlive it.
void MakeDnsFrame(const std::vector<uint8_t>& message, std::vector<uint8_t>& bytes, ConstructFrame& frame,
                  uint64_t time) {
    const uint16_t udpLength = uint16_t(8 + message.size());
    const uint16_t ipLength = uint16_t(20 + udpLength);
    bytes = {2, 0, 0, 0, 0, 2, 2, 0, 0, 0, 0, 1, 0x08, 0x00};
    const uint8_t ip[20] = {0x45, 0, uint8_t(ipLength >> 8), uint8_t(ipLength), 0, 1, 0, 0, 64, 17,
                            0,    0, 10,                     0,                 0, 53, 10, 0, 0, 2};
    bytes.insert(bytes.end(), ip, ip + 20);
    const uint8_t udp[8] = {0, 53, 0x9c, 0x40, uint8_t(udpLength >> 8), uint8_t(udpLength), 0, 0};
    bytes.insert(bytes.end(), udp, udp + 8);
    bytes.insert(bytes.end(), message.begin(), message.end());
    frame = ConstructFrame();
    frame.data = bytes.data();
    frame.capturedLength = frame.wireLength = uint32_t(bytes.size());
    frame.timestamp = time;
    frame.Construct(VaEngine::kCrcLength);
}

void BM_DnsAnswers(benchmark::State& state) {
    auto engine = std::make_unique<VaEngine>(0, 0, 0, VaEngine::kCrcLength);
    engine->GetNet().options.ipChecksum = false;
    engine->GetNet().options.transChecksum = false;
    engine->GetApp().AddApplication(kAppDns, 10000, TRANSPORT_UDP, "53");
    engine->Initialize();
    const std::vector<uint8_t> message = DnsResponse(state.range(0) != 0);
    std::vector<uint8_t> bytes;
    ConstructFrame frame;
    MakeDnsFrame(message, bytes, frame, 1000000000ull);
    for (auto _ : state) {
        // The same frame again, a little later: the flow and its names are known.
        frame.timestamp += 1000;
        engine->Process(frame);
    }
    state.counters["packets"] = engine->GetStatistic(MakeStatisticId(kAppDns, AppObject::APP_PACKETS));
    state.counters["packets/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_DnsAnswers)->ArgName("dots")->Arg(0)->Arg(1)->Iterations(300000);

double ThreadSeconds();

enum NameKind : int64_t { kAscii, kEscapedDot, kLatin, kRightToLeft, kCyrillic, kCyrillicLikeLatin, kSpaces, kJapanese };

// 1000 host names of kind, each different.
std::vector<std::string> HostNames(int64_t kind) {
    std::vector<std::string> names;
    for (int i = 0; i < 1000; ++i) {
        const std::string n = std::to_string(i);
        switch (kind) {
            case kAscii:
                names.push_back("host-" + n + ".branch.example.com");
                break;
            case kEscapedDot:
                names.push_back("www\\.bank" + n + ".branch.example.com");
                break;
            case kLatin:
                names.push_back("caf\u00e9-m\u00fcnchen-" + n + ".stra\u00dfe.example");
                break;
            case kRightToLeft:
                names.push_back("\u05d1\u05e0\u05e7-" + n + ".\u0645\u062b\u0627\u0644.example");
                break;
            case kCyrillic:
                names.push_back("\u043f\u0440\u0438\u043c\u0435\u0440-" + n + ".\u0438\u0441\u043f\u044b\u0442\u0430\u043d\u0438\u0435.\u0440\u0444");
                break;
            case kCyrillicLikeLatin:
                names.push_back("\u0455\u0441\u043e\u0440\u0435-" + n + ".branch.example.com");
                break;
            case kSpaces:
                names.push_back("my\u00a0pc " + n + ".branch.example.com");
                break;
            default:
                names.push_back("\u65e5\u672c\u8a9e-" + n + ".\u30c6\u30b9\u30c8.jp");
                break;
        }
    }
    return names;
}

void BM_DisplayNames(benchmark::State& state) {
    const std::vector<std::string> names = HostNames(state.range(0));
    size_t shown = 0;
    for (auto _ : state) {
        for (const std::string& name : names) {
            shown += Utf8ToDisplay(name).size();
        }
    }
    benchmark::DoNotOptimize(shown);
    state.counters["names/s"] =
        benchmark::Counter(double(names.size()) * double(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_DisplayNames)
    ->ArgName("kind")
    ->Arg(kAscii)
    ->Arg(kEscapedDot)
    ->Arg(kLatin)
    ->Arg(kRightToLeft)
    ->Arg(kCyrillic)
    ->Arg(kCyrillicLikeLatin)
    ->Arg(kSpaces)
    ->Arg(kJapanese)
    ->Iterations(1000)
    ->Unit(benchmark::kMillisecond);

// The prose display (Utf8ProseToDisplay) of the same 1000 texts of kind against
// the name display's, timed in turns on the thread's CPU clock in the same run:
// "ratio" is the prose display's time over the name display's (at most 1 on
// ordinary text: prose asks less of each character).
void BM_ProseAgainstNames(benchmark::State& state) {
    const std::vector<std::string> names = HostNames(state.range(0));
    double proseSeconds = 0;
    double nameSeconds = 0;
    size_t shown = 0;
    for (const std::string& name : names) {
        shown += Utf8ProseToDisplay(name).size() + Utf8ToDisplay(name).size();  // every character asked once
    }
    for (auto _ : state) {
        double start = ThreadSeconds();
        for (const std::string& name : names) {
            shown += Utf8ProseToDisplay(name).size();
        }
        proseSeconds += ThreadSeconds() - start;
        start = ThreadSeconds();
        for (const std::string& name : names) {
            shown += Utf8ToDisplay(name).size();
        }
        nameSeconds += ThreadSeconds() - start;
    }
    benchmark::DoNotOptimize(shown);
    state.counters["ratio"] = proseSeconds / nameSeconds;
}

BENCHMARK(BM_ProseAgainstNames)->ArgName("kind")->DenseRange(kAscii, kJapanese)->Iterations(200);

enum LabelKind : int64_t {
    kRussianLabel,
    kLookAlikeLabel,
    kMathematicalLabel,
    kTwoScriptLabel,
    kMarkedLabel,
    kHiddenLabel,
    kJoinedLabel,
    kArmenianLabel,
    kArabicJoinerLabel,
    kFamilyLabel,
    kFamilyRunLabel,
    kManRunLabel,
    kKissRunLabel,
    kMixedRunLabel,
    kHanLatinLabel,
    kHangulHanjaLabel,
    kKanjiKanaLabel,
    kDecomposedLabel,
    kTurkishLabel,
    kGreekAccentLabel,
    kForeignDigitLabel,
    kFullwidthLabel,
    kFarMarkLabel,
    kMixedDigitsLabel,
    kTwoSystemsLabel
};

// One label of about bytes bytes of kind.
std::string LongLabel(int64_t kind, size_t bytes) {
    static const char* const kUnits[] = {
        "\u043f\u0440\u0438\u043c\u0435\u0440",         // Russian word
        "\u0455\u0441\u043e\u0440\u0435",               // draws as "scope"
        "\U0001d41a\U0001d41b",                         // mathematical bold a b
        "\u043f\u0440\u0438mer",                        // Cyrillic and Latin
        "\u0435\u0307\u0441\u0301",                     // marks
        "\u0441\u00ad\u043e",                           // soft hyphens
        "\u2615\u200d",                                 // joined cups
        "\u0561\u0578",                                 // Armenian "wn"
        "\u0628\u200c",                                 // Arabic beh, non-joiner
        "\U0001f468\u200d\U0001f469\u200d\U0001f466 ",  // a family
        // families joined
        "\U0001f468\u200d\U0001f469\u200d\U0001f466\u200d",
        "\U0001f468\u200d",                             // men joined
        // kisses with skin tones, joined
        "\U0001f469\U0001f3fd\u200d\u2764\ufe0f\u200d\U0001f48b\u200d\U0001f468\U0001f3fb\u200d",
        // rainbow flag, eye in speech bubble, family of four, joined
        "\U0001f3f3\ufe0f\u200d\U0001f308\u200d\U0001f441\ufe0f\u200d\U0001f5e8\ufe0f\u200d"
        "\U0001f9d1\u200d\U0001f9d1\u200d\U0001f9d2\u200d\U0001f9d2\u200d",
        "\u6f22\u5b57abc",                             // Han and Latin
        "\ud55c\uad6d\u97d3\u570b",                       // Hangul and hanja
        "\u65e5\u672c\u3072\u3089\u30ab\u30ca",             // kanji, hiragana, katakana
        "e\u0301o\u0308",                               // decomposed accents (not NFC)
        "Aral\u0131k",                                  // a Turkish word
        "\u0391\u03b8\u03ae\u03bd\u03b1",                     // Greek with an accent
        "g\u0966\u0966gle",                             // a digit of another script
        "\uff57\uff57\uff57",                            // fullwidth letters
        "\u0455\u0441\u043e\u0440\u0435\U0001d17c",              // a mark past U+FFFF
        "\u0645\u062b\u0627\u0644\u0661\u0662-5",                 // digits of two numbering systems
        "2024\u0661\u0662",                                  // a number of two numbering systems
    };
    const std::string unit = kUnits[kind];
    std::string label;
    label.reserve(bytes + unit.size());
    while (label.size() < bytes) {
        label += unit;
    }
    return label;
}

double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

void BM_LongLabel(benchmark::State& state) {
    constexpr size_t kBytes = 256 * 1024;
    const std::string label = LongLabel(state.range(0), kBytes);
    const std::string russian = LongLabel(kRussianLabel, kBytes);
    double kindSeconds = 0;
    double russianSeconds = 0;
    // Twice untimed: the heap grows to the largest display text (an escape is ten
    // characters for one) in the first calls, whose page faults no later call pays
    // (the allocator maps such a block afresh until a freed one raises its bound).
    size_t shown = 0;
    for (int round = 0; round < 2; ++round) {
        shown += Utf8ToDisplay(label).size() + Utf8ToDisplay(russian).size();
    }
    for (auto _ : state) {
        double start = ThreadSeconds();
        shown += Utf8ToDisplay(label).size();
        kindSeconds += ThreadSeconds() - start;
        start = ThreadSeconds();
        shown += Utf8ToDisplay(russian).size();
        russianSeconds += ThreadSeconds() - start;
    }
    benchmark::DoNotOptimize(shown);
    const double iterations = double(state.iterations());
    state.counters["ns/byte"] = kindSeconds / iterations / double(label.size()) * 1e9;
    state.counters["ratio"] = (kindSeconds / double(label.size())) / (russianSeconds / double(russian.size()));
}

BENCHMARK(BM_LongLabel)
    ->ArgName("kind")
    ->DenseRange(kRussianLabel, kTwoSystemsLabel)
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

}  // namespace
