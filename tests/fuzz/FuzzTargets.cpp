#include "tests/fuzz/FuzzTargets.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "basekit/DataBuffer.h"
#include "basekit/ProtocolTree.h"
#include "basekit/text/CharacterRules.h"
#include "basekit/text/DisplayText.h"
#include "basekit/VaeUtil.h"
#include "dissect/DiskTraceFile.h"
#include "dissect/DissectEngine.h"
#include "dissect/TraceFileFactory.h"

namespace fuzz {
namespace {

// Files of one fuzzing process live in its own folder under TMPDIR.
const std::string& WorkDir() {
    static const std::string dir = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string templ = std::string(tmp != nullptr ? tmp : "/tmp") + "/tarvine-fuzz-XXXXXX";
        std::vector<char> name(templ.begin(), templ.end());
        name.push_back('\0');
        const char* made = mkdtemp(name.data());
        if (made == nullptr) {
            std::perror("mkdtemp");
            std::abort();
        }
        return std::string(made) + "/";
    }();
    return dir;
}

bool WriteFile(const std::string& path, const uint8_t* data, size_t size) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    const bool ok = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && ok;
}

// What a reader made of one packet, as a saved copy must keep it: the lengths (a
// wire length of 0 reads as the captured one in some formats), the time and a
// digest of the bytes.
struct PacketDigest {
    uint32_t captured = 0;
    uint32_t wire = 0;
    uint64_t timestamp = 0;
    uint64_t bytes = 0;  // FNV-1a
};

bool SameContent(const PacketDigest& a, const PacketDigest& b) {
    return a.captured == b.captured && a.wire == b.wire && a.bytes == b.bytes;
}

// Opens, indexes and reads every packet; the opened file, or null. digests gets
// one entry per packet that reads.
std::unique_ptr<DiskTraceFile> ReadAll(const std::string& path, std::vector<PacketDigest>& digests) {
    digests.clear();
    DiskTraceFile* opened = nullptr;
    if (TraceFileFactory::CreateTraceFile(path.c_str(), opened) != RESULT_OK) {
        return nullptr;
    }
    std::unique_ptr<DiskTraceFile> file(opened);
    if (file->BuildIndex(nullptr, nullptr) != RESULT_OK) {
        return nullptr;
    }
    file->GetMediumType();
    file->GetLinkSpeed();
    file->GetTimeResolution();
    DataBuffer buffer;
    FrameData frame;
    for (uint32_t i = 0; i < file->GetPacketCount(); ++i) {
        file->GetPacket(i, nullptr, &frame);
        if (file->GetPacket(i, &buffer, &frame) != RESULT_OK) {
            continue;
        }
        PacketDigest digest;
        digest.captured = frame.capturedLength;
        digest.wire = frame.wireLength != 0 ? frame.wireLength : frame.capturedLength;
        digest.timestamp = frame.timestamp;
        digest.bytes = 0xcbf29ce484222325ull;
        for (uint32_t b = 0; b < frame.capturedLength; ++b) {
            digest.bytes = (digest.bytes ^ frame.data[b]) * 0x100000001b3ull;
        }
        digests.push_back(digest);
    }
    return file;
}

// A saved copy holds the source's readable packets (source, of sourceCount) in
// order, each whole, except those its report says the format left out; times move
// by less than the coarsest clock of the formats (a microsecond).
void ExpectSavedCopy(TraceFileType type, uint32_t sourceCount, const std::vector<PacketDigest>& source,
                     const std::vector<PacketDigest>& saved, const SaveReport& report) {
    auto fail = [type](const char* what) {
        std::fprintf(stderr, "saved file of type %d: %s\n", int(type), what);
        std::abort();
    };
    if (saved.size() != report.written || report.unreadable != sourceCount - source.size() ||
        report.written + report.tooLong != source.size()) {
        fail("packet count differs from the source's and the report's");
    }
    size_t next = 0;
    for (const PacketDigest& copy : saved) {
        while (next < source.size() && !SameContent(source[next], copy)) {
            ++next;
        }
        if (next == source.size()) {
            fail("a packet's lengths or bytes differ from the source's");
        }
        const uint64_t original = source[next++].timestamp;
        if ((copy.timestamp > original ? copy.timestamp - original : original - copy.timestamp) >= 1000) {
            fail("a packet's time moved by a microsecond or more");
        }
    }
}

// A trace file of one frame held in memory.
class OneFrameTraceFile : public TraceFile {
public:
    OneFrameTraceFile(const uint8_t* data, uint32_t size, uint32_t wire, uint32_t status)
        : m_bytes(data, data + size), m_wire(wire), m_status(status) {
        std::lock_guard<std::mutex> lock(m_lock);
        AppendIndexLocked(0);
    }
    MediumType GetMediumType() override { return MEDIUM_ETHERNET; }
    ResultCode GetPacket(uint32_t index, DataBuffer* buffer, FrameData* out) override {
        if (index >= GetPacketCount()) {
            return RESULT_FAILED;
        }
        out->timestamp = 1700000000ull * 1000000000ull;
        out->capturedLength = static_cast<uint32_t>(m_bytes.size());
        out->wireLength = m_wire;
        out->phyErrors = 0;
        out->status = m_status;
        if (buffer != nullptr) {
            // An exact-size copy, so any read past the end is caught.
            if (buffer->Allocate(out->capturedLength, 0) == nullptr && out->capturedLength > 0) {
                return RESULT_FAILED;
            }
            std::copy(m_bytes.begin(), m_bytes.end(), static_cast<uint8_t*>(buffer->data));
            out->data = static_cast<const uint8_t*>(buffer->data);
        }
        return RESULT_OK;
    }

private:
    std::vector<uint8_t> m_bytes;
    uint32_t m_wire;
    uint32_t m_status;
};

void WalkTree(const ProtocolTree* node, size_t& count) {
    for (const ProtocolTree* child = node->GetFirstChild(); child != nullptr; child = child->GetNextChild()) {
        ++count;
        WalkTree(child, count);
    }
}

}  // namespace

void TraceFileTarget(const uint8_t* data, size_t size) {
    const std::string input = WorkDir() + "input";
    if (!WriteFile(input, data, size)) {
        std::abort();
    }
    std::vector<PacketDigest> packets;
    std::unique_ptr<DiskTraceFile> file = ReadAll(input, packets);
    if (file != nullptr) {
        for (const TraceFileType type : {TRACE_FILE_LIBPCAP, TRACE_FILE_SNIFFER, TRACE_FILE_CLEARSIGHT}) {
            const std::string saved = WorkDir() + "saved";
            SaveReport report;
            if (TraceFileFactory::GetSaveAsHandle(type)(saved.c_str(), file.get(), nullptr, &report)) {
                std::vector<PacketDigest> copy;
                // A file we wrote must read back with every packet it holds.
                if (ReadAll(saved, copy) == nullptr) {
                    std::fprintf(stderr, "saved file of type %d does not read back\n", int(type));
                    std::abort();
                }
                ExpectSavedCopy(type, file->GetPacketCount(), packets, copy, report);
            } else if (report.refusal == SaveRefusal::None) {
                std::fprintf(stderr, "a save of type %d failed without a reason\n", int(type));
                std::abort();
            }
            std::remove(saved.c_str());
        }
    }
    std::remove(input.c_str());
}

void DissectTarget(const uint8_t* data, size_t size) {
    if (size < 2) {
        return;
    }
    const uint8_t flags = data[0];
    const uint32_t captured = static_cast<uint32_t>(size - 2);
    // Bit 0: the frame was cut at capture (wire length beyond the bytes).
    const uint32_t wire = (flags & 1) != 0 ? captured + data[1] + 1 : captured;
    const uint32_t status = (flags & 2) != 0 ? 1 : 0;
    OneFrameTraceFile file(data + 2, captured, wire, status);
    DissectEngine engine(&file);

    std::vector<int> columns;
    for (int c = 0; c <= 16; ++c) {
        columns.push_back(c);
    }
    std::vector<std::string> texts;
    engine.GetSummary(0, columns, texts);
    const std::vector<unsigned> list = {0};
    texts.clear();
    engine.GetSummary(0, list, columns, texts);

    ProtocolTree root;
    engine.GetDetail(0, &root);
    size_t nodes = 0;
    WalkTree(&root, nodes);

    PacketInfo info;
    DataBuffer buffer;
    engine.GetPacketInfo(0, &buffer, &info);
}

void TextParserTarget(const uint8_t* data, size_t size) {
    const uint32_t length = static_cast<uint32_t>(size);
    // DNS names at the first few hundred offsets (the message is the whole input);
    // each of at most 254 text bytes may be escaped once.
    for (uint32_t offset = 0; offset < length && offset < 512; ++offset) {
        std::string name;
        const int used = VaeUtil::GetDomainName(data, length, offset, name);
        if (used > 0 && (uint64_t(offset) + uint32_t(used) > length || name.size() > 2 * 254)) {
            std::fprintf(stderr, "GetDomainName claims %d bytes at %u of %u\n", used, offset, length);
            std::abort();
        }
    }
    // Every line; each call must make progress.
    const char* text = reinterpret_cast<const char*>(data);
    uint32_t position = 0;
    while (position < length) {
        const uint32_t before = position;
        const int line = VaeUtil::GetLine(text, length, position);
        if (line < 0 || position <= before || position > length) {
            std::fprintf(stderr, "GetLine made no progress at %u of %u\n", before, length);
            std::abort();
        }
    }
    // Port lists (bounded: a range list could ask for 65536 ports per item).
    const std::string ports(text, std::min<size_t>(size, 256));
    std::vector<uint16_t> expanded;
    VaeUtil::ExtractPorts(ports, expanded);
    std::vector<PortRange> ranges;
    VaeUtil::ExtractPorts(ports, ranges);
    // The display text: no hidden character but one that shows in its neighbours
    // is left in it once its layout marks are off.
    const std::wstring shown = WithoutLayoutMarks(Utf8ToDisplay(std::string_view(text, size)));
    for (size_t i = 0; i < shown.size(); ++i) {
        if (IsHiddenControl(static_cast<char32_t>(shown[i])) && !ShowsInContext(shown, i)) {
            std::fprintf(stderr, "display text holds U+%04X at %zu\n", unsigned(shown[i]), i);
            std::abort();
        }
    }
}

}  // namespace fuzz
