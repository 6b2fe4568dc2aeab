#pragma once

#include "dissect/DissectorHttp.h"

// "SSDP": the HTTP decoder under the SSDP names, on TCP and UDP port 1900.
class DISSECT_API DissectorSsdp : public DissectorHttp {
public:
    explicit DissectorSsdp(DissectorRegistry& registry);
};
