/*
 * Holds the packet list's columns, the protocol colours and the colouring switch in memory, and
 * exchanges them by copy. Getters fill the caller's vector, and setters pass the new value and the
 * stored field to Update. LoadFile and Save connect the same state to its file, with the private
 * serialize template as the entry point for Boost.
 */
#pragma once

#include <string>
#include <vector>

#include "probecore/include/IDissectConfig.h"
#include "probecore/include/ProbeCoreExport.h"

namespace boost::serialization {
class access;
}

// The packet list's columns and protocol colours, "dissect.xml" (root "dissect_config").
class PROBECORE_API DissectConfigLocal : public IDissectConfig {
public:
    DissectConfigLocal();

    // After a successful read, codes outside 0 to 15 are dropped and missing codes
    // appended hidden; either marks the component changed.
    bool LoadFile(const std::string& path) override;
    bool Save(const std::string& path) override;

    void GetSupportedProtocols(std::vector<std::string>& out) const override;
    // The assignment replaces whatever out held, and the caller's copy does not follow later
    // changes to the list.
    void GetColumns(std::vector<PktListColumn>& out) const override { out = m_columns; }
    void GetDefaultColumns(std::vector<PktListColumn>& out) const override;
    void GetShownColumns(std::vector<int>& out) const override;
    void SetColumns(const std::vector<PktListColumn>& columns) override { Update(m_columns, columns); }
    void GetProtocolColors(std::vector<ProtocolColor>& out) const override { out = m_colours; }
    void SetProtocolColors(const std::vector<ProtocolColor>& colors) override { Update(m_colours, colors); }
    bool IsColorize() const override { return m_colorize; }
    void SetColorize(bool colorize) override { Update(m_colorize, colorize); }

private:
    // Boost calls serialize from its own code, so without this the private template would not
    // compile there.
    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& archive, unsigned version);

    void CompleteColumns(const std::string& path);

    std::vector<PktListColumn> m_columns;
    std::vector<ProtocolColor> m_colours;
    bool m_colorize = true;
};
