#pragma once

#include <vector>

#include "probecore/include/ComponentData.h"
#include "probecore/include/ConfigBase.h"
#include "probecore/include/ProbeCoreExport.h"

// The components of one overview page: rows from the top, components from the left.
// Whoever holds a matrix owns its objects and frees them with ReleaseComponentMatrix.
using ComponentMatrix = std::vector<std::vector<ComponentData*>>;

// The arrangement of the dashboard components of each overview page kind
// ("component.xml"). Page kinds: 1 monitor, 2 capture, 4 trace file; any other kind
// is answered like 4. Only the monitor and trace-file arrangements are written;
// the capture page's lives until exit.
class PROBECORE_API IComponentConfig : public ConfigBase {
public:
    // The built-in arrangement of the kind; owned by the component.
    virtual const ComponentMatrix& GetDefaultComponents(int kind) = 0;
    // The stored arrangement, or the built-in one while none was stored or read.
    // Owned by the component and valid until the next SetComponents of the kind;
    // callers that keep or edit entries Clone them.
    virtual const ComponentMatrix& GetComponents(int kind) = 0;
    // Stores the arrangement of kind 1, 2 or 4 and takes over the objects of matrix
    // (entries that are the component's own objects are copied instead). Any other
    // kind changes nothing and the objects stay the caller's.
    virtual void SetComponents(int kind, const ComponentMatrix& matrix) = 0;

    // Deletes every component of the matrix and empties it.
    static void ReleaseComponentMatrix(ComponentMatrix& matrix);
};
