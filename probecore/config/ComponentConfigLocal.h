#pragma once

#include <string>

#include "probecore/include/IComponentConfig.h"
#include "probecore/include/ProbeCoreExport.h"

namespace boost::serialization {
class access;
}

// The dashboard arrangements, "component.xml" (root "component_config"). Owns the
// objects of all six matrices.
class PROBECORE_API ComponentConfigLocal : public IComponentConfig {
public:
    ComponentConfigLocal() = default;
    ~ComponentConfigLocal() override;
    ComponentConfigLocal(const ComponentConfigLocal&) = delete;
    ComponentConfigLocal& operator=(const ComponentConfigLocal&) = delete;

    bool LoadFile(const std::string& path) override;
    bool Save(const std::string& path) override;

    const ComponentMatrix& GetDefaultComponents(int kind) override;
    const ComponentMatrix& GetComponents(int kind) override;
    void SetComponents(int kind, const ComponentMatrix& matrix) override;

private:
    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& archive, unsigned version);

    // The stored matrix of kind; null for kinds SetComponents refuses.
    ComponentMatrix* FindStored(int kind);
    // What the file holds for kind 1 or 4: the stored matrix, or the defaults while
    // the page was neither arranged nor read, so that saving one page's arrangement
    // does not empty the other page.
    ComponentMatrix& GetWritten(int kind);
    // Whether component is one of the objects of this component's six matrices.
    bool Owns(const ComponentData* component) const;
    // After a read: chart styles are brought into the range the graph component draws.
    void CheckRead(const std::string& path);

    ComponentMatrix m_monDefault;
    ComponentMatrix m_capDefault;  // stays empty: the capture page has no components
    ComponentMatrix m_traDefault;
    ComponentMatrix m_monComponents;
    ComponentMatrix m_capComponents;  // not written
    ComponentMatrix m_traComponents;
    bool m_loaded = false;    // a file was read: an empty stored matrix stays empty
    bool m_monGiven = false;  // SetComponents stored the monitor page's matrix
    bool m_traGiven = false;
};
