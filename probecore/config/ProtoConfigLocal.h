#pragma once

#include <string>
#include <vector>

#include "probecore/include/IProtoConfig.h"
#include "probecore/include/ProbeCoreExport.h"

namespace boost::serialization {
class access;
}

// The application protocol component, "protocol.xml" (root "protocol_config").
class PROBECORE_API ProtoConfigLocal : public IProtoConfig {
public:
    // Reads the file into a copy first (a file that cannot be read leaves the lists as
    // they were), then completes the built-in list from the built-in table, keeping the
    // user's settings, and takes the active copies. Marks the component changed when
    // the table added an entry. Entries whose names the editor refuses (and the
    // earlier of two entries of one name) are left out (GetLeftOutOnLoad).
    bool LoadFile(const std::string& path) override;
    // Clears the changed flag.
    bool Save(const std::string& path) override;

    std::vector<ApplicationConfig>& GetBuildinConfigs() override { return m_buildinConfigs; }
    std::vector<ApplicationConfig>& GetCustomerConfigs() override { return m_customerConfigs; }
    std::vector<ApplicationConfig>& GetActiveBuildinConfigs() override { return m_activeBuildinConfigs; }
    std::vector<ApplicationConfig>& GetActiveCustomerConfigs() override { return m_activeCustomerConfigs; }

    bool EnableAllApplications(bool enable) override;
    bool EnableApplication(const std::wstring& name, bool enable) override;
    bool ModifyBuildinApplication(const ApplicationConfig& app) override;
    bool ModifyCustomerApplication(const std::wstring& oldName, const ApplicationConfig& app) override;
    bool AddCustomerApplication(const ApplicationConfig& app) override;
    bool DeleteCustomerApplication(const std::wstring& name) override;
    bool MoveApplication(const std::wstring& name, bool down) override;
    bool ResetBuildinApplications() override;

private:
    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& archive, unsigned version);

    // Refreshes the built-in entries from the table and appends the missing rows;
    // true when it appended.
    bool MergeBuildinTable();
    // Leaves out the entries whose names the editor refuses, and the earlier entry of a
    // repeated user name; how many, the first of the user's entries named in named.
    size_t LeaveOutUneditable(std::vector<LeftOutEntry>& named);
    // What a name of no allowed length is told. Translated.
    static wxString NameMessage();
    // Brings name to its kept form; when the policy refuses it, refuses with why
    // (NameRefusalMessage) and is true.
    bool RefuseName(std::wstring& name);
    // Refuses, with the clash text, ports that share a port with an entry of the lists.
    bool CheckPorts(const std::string& ports, const std::vector<ApplicationConfig>& first,
                    const ApplicationConfig* skip, const std::vector<ApplicationConfig>& second);

    std::vector<ApplicationConfig> m_buildinConfigs;
    std::vector<ApplicationConfig> m_customerConfigs;
    std::vector<ApplicationConfig> m_activeBuildinConfigs;   // not written
    std::vector<ApplicationConfig> m_activeCustomerConfigs;  // not written
};
