#pragma once

// Window and command ids of the packet folder: the pane, its list, decode tree and
// hex view with their popups, and the QQ accounts list, from the packet range of
// the program's allocation (gui/base/CommandIds.h). Menu commands of a child that
// the child does not handle rise to the pane (save selected, make filter, go to,
// find) or to the main frame (save all). The toolkit's standard ids keep their
// standard meaning.

#include <wx/defs.h>

#include "gui/base/CommandIds.h"

enum PacketCommandId {
    ID_PKT_COPY = wxID_COPY,
    ID_PKT_SAVE_ALL = wxID_SAVEAS,  // the main frame's Save As

    ID_PACKET_LIST = CommandIdBase(IdOwner::Packet),
    ID_PACKET_TREE,
    ID_PACKET_HEX,

    // The pane's tools and the list's menu. Back and forward are the pane's own:
    // the main frame's Go Back and Go Forward move between views, not rows.
    ID_PKT_GO_BACK,
    ID_PKT_GO_FORWARD,
    ID_PKT_FIND_NEXT,
    ID_PKT_MARK_TIME,
    ID_PKT_SHOW_DETAIL,
    ID_PKT_SHOW_HEX,
    ID_PKT_ORIENTATION,
    ID_PKT_COLORIZE,
    ID_PKT_GOTO,
    ID_PKT_FIND,
    ID_PKT_DECODE_OPTIONS,
    ID_PKT_MAKE_FILTER,
    ID_PKT_AUTO_SCROLL,
    ID_PKT_APPLY_FILTER,
    ID_PKT_REMOVE_FILTER,
    ID_PKT_SAVE_SELECTED,

    // The decode tree's popup (copy is wxID_COPY).
    ID_TREE_COPY_TREE,
    ID_TREE_COLLAPSE_ALL,
    ID_TREE_EXPAND_ALL,

    // The hex view's popup (copy is wxID_COPY); bytes per row are
    // ID_HEX_BYTES_PER_ROW + the count (Auto: + 0, counts up to 32).
    ID_HEX_ASCII,
    ID_HEX_EBCDIC,
    ID_HEX_HEADER,
    ID_HEX_BYTES_PER_ROW,
    ID_HEX_BYTES_PER_ROW_LAST = ID_HEX_BYTES_PER_ROW + 32,

    // The QQ accounts list's popup.
    ID_QQ_JUMP_TO_HOST,

    // The find dialog's controls.
    ID_FIND_STRING,
    ID_FIND_HEX,
    ID_FIND_ENCODING,
    ID_FIND_SCOPE,
    ID_FIND_CASE,

    ID_PACKET_LAST = ID_FIND_CASE
};
static_assert(CommandIdInRange(IdOwner::Packet, ID_PACKET_LAST));
