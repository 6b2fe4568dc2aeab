#pragma once

#include <string>
#include <vector>

#include "probecore/include/IGraphConfig.h"
#include "probecore/include/ProbeCoreExport.h"

namespace boost::serialization {
class access;
}

// The graph component, "graph.xml" (root "graph_config").
class PROBECORE_API GraphConfigLocal : public IGraphConfig {
public:
    // Reads the file into a copy first: a file that cannot be read leaves the list as
    // it was. An interval, duration or unit out of range is corrected with a log line;
    // then it keeps what an import of the file into an empty list keeps
    // (GetLeftOutOnLoad counts the rest).
    bool LoadFile(const std::string& path) override;
    // Leaves the changed flag set.
    bool Save(const std::string& path) override;
    bool Export(const std::string& path, const std::vector<std::wstring>& names) override;
    std::unique_ptr<FileImport> NewImport(const std::string& path) override;
    // An import's merge (ArchiveImport): takes what it keeps out of read.
    void MergeImport(const std::string& path, GraphConfigLocal& read, ImportCounts& counts);

    std::vector<GraphSetting>& GetGraphs() override { return m_graphs; }
    bool GetGraph(const std::wstring& name, GraphSetting& out) override;
    bool AddGraph(const GraphSetting& graph) override;
    bool ModifyGraph(const std::wstring& oldName, const GraphSetting& graph) override;
    bool DeleteGraph(const std::wstring& name) override;
    bool EnableAllGraphs(bool enable) override;

private:
    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& archive, unsigned version);

    // Reads path into a fresh list, checking its numbers; false when it cannot be read.
    static bool ReadGraphs(const std::string& path, std::vector<GraphSetting>& graphs);
    // Position of the listed graph of that name, or -1.
    int Find(const std::wstring& name) const;

    std::vector<GraphSetting> m_graphs;
};
