/*
 * Keeps the search arguments until the job runs, then makes one engine call and stores the row it
 * returns.
 */
#include "gui/packet/PacketFindJob.h"

#include "probecore/include/IDissectEngine.h"

PacketFindJob::PacketFindJob(IDissectEngine* engine, const std::string& bytes, const PacketFindOptions* options,
                             int32_t start)
    : m_engine(engine), m_bytes(bytes), m_options(options), m_start(start) {}

void PacketFindJob::RunWithProgress(ProgressCallback callback, void* context) {
    // The engine takes the opposite flag, ignore case. A start of -1 becomes 0, the first row.
    m_result = m_engine->FindPacket(m_bytes, !m_options->caseSensitive, uint32_t(m_options->scope),
                                    uint32_t(m_start + 1), callback, context);
}
