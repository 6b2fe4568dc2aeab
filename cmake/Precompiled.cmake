# Precompiled headers: the toolkit's and the test framework's headers are most of
# what a GUI or test unit parses. Each set below is compiled once, by a target of
# its own whose flags match its users' (the same wx definitions, the same
# optimisation: a header compiled at another level is refused by the compiler),
# and every user reuses it. A unit whose flags differ still compiles, from the
# headers themselves; -Winvalid-pch says so.

set(TARVINE_STD_PCH <algorithm> <cstdint> <functional> <map> <memory> <string> <vector>)
set(TARVINE_WX_PCH <wx/wx.h> <wx/aui/auibar.h> <wx/aui/auibook.h> <wx/aui/framemanager.h> <wx/bmpcbox.h>
    <wx/dataview.h> <wx/dcbuffer.h> <wx/display.h> <wx/filename.h> <wx/grid.h> <wx/html/helpctrl.h>
    <wx/imaglist.h> <wx/listctrl.h> <wx/regex.h> <wx/spinctrl.h> <wx/splitter.h> <wx/treectrl.h>
    <wx/weakref.h>)
set(TARVINE_TEST_PCH <gtest/gtest.h> <gmock/gmock.h>)

option(TARVINE_PCH "Precompile the toolkit's and the test framework's headers" ON)
if(TARVINE_PCH)
    add_compile_options(-Winvalid-pch)
endif()

# tarvine_pch_source(<name> <headers> <kind> <libraries>): a target <name> that
# only compiles <headers> with the flags <libraries> bring, for units of <kind>
# (LIBRARY: -fPIC; PROGRAM: -fPIE, as CMake compiles an executable's units).
function(tarvine_pch_source name headers kind)
    add_library(${name} OBJECT ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
    target_link_libraries(${name} PRIVATE ${ARGN})
    target_precompile_headers(${name} PRIVATE ${${headers}})
    set_target_properties(${name} PROPERTIES UNITY_BUILD OFF)
    if(kind STREQUAL "PROGRAM")
        set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
        target_compile_options(${name} PRIVATE -fPIE)
    endif()
endfunction()

# tarvine_reuse_pch(<target> <from>): <target>'s units start from <from>'s headers.
function(tarvine_reuse_pch target from)
    if(TARVINE_PCH AND TARGET ${from})
        target_precompile_headers(${target} REUSE_FROM ${from})
    endif()
endfunction()
