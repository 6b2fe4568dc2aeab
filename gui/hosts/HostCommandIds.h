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
    ID_HOSTS_APP_OVERVIEW_LIST = ID_HOSTS_APPLICATION_FIRST,
    ID_HOSTS_FLOW_LIST,
    ID_HOSTS_FLOW_CHART,
    ID_HOSTS_FLOW_JUMP_CLIENT,
    ID_HOSTS_FLOW_JUMP_SERVER,
    ID_HOSTS_ADD_SELECTED_NAMES,
    ID_HOSTS_ADD_ALL_NAMES,
    ID_HOSTS_PAGE_JUMP_TO_HOST,
    ID_HOSTS_PAGE_OPEN_URL,
    ID_HOSTS_APPLICATION_LAST,
};
static_assert(CommandIdInRange(IdOwner::Hosts, ID_HOSTS_APPLICATION_FIRST));
static_assert(CommandIdInRange(IdOwner::Hosts, ID_HOSTS_APPLICATION_LAST));

// The matrix map panel's ids (gui/hosts/MatrixMapPanel.h) start here.
enum MatrixMapIdBase { ID_HOSTS_MATRIX_MAP_FIRST = CommandIdBase(IdOwner::Hosts) + 400 };
static_assert(CommandIdInRange(IdOwner::Hosts, ID_HOSTS_MATRIX_MAP_FIRST + 20));
