/*
 * Defaults for applications without tables: nothing is appended, and items are null.
 */
#include "probecore/include/AppObject.h"

void AppObject::GetStringTable(uint32_t /*table*/, std::vector<std::string>& /*out*/) const {}

const void* AppObject::GetTableItem(uint32_t /*table*/, uint32_t /*index*/) const {
    return nullptr;
}
