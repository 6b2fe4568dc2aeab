#pragma once

#include "basekit/Address.h"
#include "probecore/include/INetHostList.h"
#include "probecore/include/INetMatrixList.h"
#include "probecore/include/IPhyHostList.h"
#include "probecore/include/IPhyMatrixList.h"

class NetHostList;
class NetMatrixList;
class PhyHostList;
class PhyMatrixList;

// The two twins of the host and conversation views: what one layer's hosts and
// pairs are. Code written once over a trait serves both layers.

// IPv4 hosts and conversations (the net/transport layer).
struct NET_MATRIX_TRAIT {
    using Host = NET_HOST;
    using Matrix = NET_MATRIX;
    using HostView = INetHostList;
    using MatrixView = INetMatrixList;
    using HostTable = NetHostList;      // engine side, inside probecore
    using MatrixTable = NetMatrixList;  // engine side, inside probecore
    static constexpr int kAddressKind = Address::IPV4;
};

// MAC hosts and conversations (the physical layer).
struct PHY_MATRIX_TRAIT {
    using Host = PHY_HOST;
    using Matrix = PHY_MATRIX;
    using HostView = IPhyHostList;
    using MatrixView = IPhyMatrixList;
    using HostTable = PhyHostList;
    using MatrixTable = PhyMatrixList;
    static constexpr int kAddressKind = Address::MAC;
};
