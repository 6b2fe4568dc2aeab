#pragma once

// Window and command ids of the packet pane, its list, decode tree and hex view.
// Menu commands of a child that the child does not handle rise to the pane
// (save selected, make filter, go to, find) or to the main frame (save all).

enum PacketCommandId {
    ID_PACKET_LIST = 6000,
    ID_PACKET_TREE = 6001,
    ID_PACKET_HEX = 6002,

    ID_PKT_COPY = 5032,
    ID_PKT_SAVE_ALL = 5004,  // the main frame's Save As
    ID_PKT_FIND_NEXT = 5035,
    ID_PKT_GO_FORWARD = 5106,
    ID_PKT_GO_BACK = 5107,

    ID_PKT_MARK_TIME = 6000,  // list menu
    ID_PKT_SHOW_DETAIL = 6003,
    ID_PKT_SHOW_HEX = 6004,
    ID_PKT_ORIENTATION = 6005,
    ID_PKT_COLORIZE = 6006,
    ID_PKT_GOTO = 6007,
    ID_PKT_FIND = 6008,
    ID_PKT_DECODE_OPTIONS = 6009,
    ID_PKT_MAKE_FILTER = 6011,
    ID_PKT_AUTO_SCROLL = 6012,
    ID_PKT_APPLY_FILTER = 6013,
    ID_PKT_REMOVE_FILTER = 6014,
    ID_PKT_SAVE_SELECTED = 6015,
};
