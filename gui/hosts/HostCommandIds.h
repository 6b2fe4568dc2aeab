#pragma once

// Window ids of the host views, from the hosts range of the program's allocation
// (gui/base/CommandIds.h). The three layer trees need distinct ids: the layered
// view tells their selection events apart by them. The application views share
// the range and number theirs from ID_HOSTS_APPLICATION_FIRST.

#include "gui/base/CommandIds.h"

enum HostCommandId {
    ID_HOSTS_APP_TREE = CommandIdBase(IdOwner::Hosts),
    ID_HOSTS_NET_TREE,
    ID_HOSTS_PHY_TREE,
    ID_HOSTS_HOST_LIST,
    ID_HOSTS_MATRIX_LIST,
    ID_HOSTS_OVERVIEW_TREE,

    // The application views' ids start here.
    ID_HOSTS_APPLICATION_FIRST = CommandIdBase(IdOwner::Hosts) + 100,
};
static_assert(CommandIdInRange(IdOwner::Hosts, ID_HOSTS_APPLICATION_FIRST));

// The matrix map panel's ids (gui/hosts/MatrixMapPanel.h) start here.
enum MatrixMapIdBase { ID_HOSTS_MATRIX_MAP_FIRST = CommandIdBase(IdOwner::Hosts) + 400 };
static_assert(CommandIdInRange(IdOwner::Hosts, ID_HOSTS_MATRIX_MAP_FIRST + 20));
