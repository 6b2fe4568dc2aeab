# wxWidgets: the libraries may use wxBase and wxXml only, the program the GUI
# set. find_package(wxWidgets) fills globals, so each set is captured in an
# interface target and each layer links just its own.
function(tarvine_wx_target name)
    find_package(wxWidgets REQUIRED COMPONENTS ${ARGN})
    add_library(${name} INTERFACE)
    target_include_directories(${name} SYSTEM INTERFACE ${wxWidgets_INCLUDE_DIRS})
    target_compile_definitions(${name} INTERFACE ${wxWidgets_DEFINITIONS})
    separate_arguments(flags UNIX_COMMAND "${wxWidgets_CXX_FLAGS}")
    target_compile_options(${name} INTERFACE ${flags})
    target_link_libraries(${name} INTERFACE ${wxWidgets_LIBRARIES})
endfunction()
tarvine_wx_target(wx_base base xml)
tarvine_wx_target(wx_gui aui html adv core xml base)

# tarvine_include_root(<target> <folder>): <folder>'s headers, and only those,
# become includable as "<folder>/X.h" by the target and everything linking it.
# The include root is a build-tree folder holding one link to the source folder.
function(tarvine_include_root target folder)
    set(root ${CMAKE_BINARY_DIR}/include/${folder})
    get_filename_component(leaf ${folder} NAME)
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${root}/${leaf} SYMBOLIC)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
        target_include_directories(${target} INTERFACE ${root})
    else()
        target_include_directories(${target} PUBLIC ${root})
    endif()
endfunction()

# tarvine_sources(<var> <dir>...): every .cpp directly in the given folders.
# New files are picked up at the next build without editing a CMakeLists.
function(tarvine_sources var)
    set(all)
    foreach(dir IN LISTS ARGN)
        file(GLOB found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
        list(APPEND all ${found})
    endforeach()
    if(NOT all)
        # A library whose folders hold no code yet still builds.
        set(all ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
    endif()
    set(${var} ${all} PARENT_SCOPE)
endfunction()
