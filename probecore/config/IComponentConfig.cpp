#include "probecore/include/IComponentConfig.h"

#include <unordered_set>

void IComponentConfig::ReleaseComponentMatrix(ComponentMatrix& matrix) {
    // Each object once, even where a matrix names one twice.
    std::unordered_set<ComponentData*> released;
    for (std::vector<ComponentData*>& row : matrix) {
        for (ComponentData* component : row) {
            if (released.insert(component).second) {
                delete component;
            }
        }
        row.clear();
    }
    matrix.clear();
}
