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
