# qyn_add_subsystem(<name> CORE_LIBS <targets...> [GUI_LIBS <targets...>] [EXCLUDE <regex>])
#
# A subsystem folder builds <name>_core from every *.cpp beside this CMakeLists.txt (the code
# that needs no display: Qt Gui at most, never Widgets) and, when gui/ holds sources,
# <name>_gui from gui/*.cpp and gui/*.ui on top of it. Headers are included from the top of
# the tree ("workspace/DSM.h"). EXCLUDE leaves matching sources out of the core.
function(qyn_add_subsystem name)
    cmake_parse_arguments(S "" "EXCLUDE" "CORE_LIBS;GUI_LIBS" ${ARGN})
    set(dir ${CMAKE_CURRENT_SOURCE_DIR})
    file(GLOB core_sources CONFIGURE_DEPENDS ${dir}/*.cpp)
    if(S_EXCLUDE)
        list(FILTER core_sources EXCLUDE REGEX "${S_EXCLUDE}")
    endif()
    file(GLOB core_headers CONFIGURE_DEPENDS ${dir}/*.h)
    add_library(${name}_core STATIC ${core_sources} ${core_headers})
    target_include_directories(${name}_core PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name}_core PUBLIC ${S_CORE_LIBS})

    file(GLOB gui_sources CONFIGURE_DEPENDS ${dir}/gui/*.cpp ${dir}/gui/*.ui)
    if(gui_sources)
        file(GLOB gui_headers CONFIGURE_DEPENDS ${dir}/gui/*.h)
        add_library(${name}_gui STATIC ${gui_sources} ${gui_headers})
        target_link_libraries(${name}_gui PUBLIC ${name}_core Qt6::Widgets ${S_GUI_LIBS})
    endif()
endfunction()

# qyn_add_subfolders(): adds every sub-folder of the current folder that has a CMakeLists.txt,
# in name order, so that each part (a platform layer, a tool, a benchmark) stands on its own.
function(qyn_add_subfolders)
    file(GLOB parts LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
    list(SORT parts)
    foreach(part IN LISTS parts)
        if(IS_DIRECTORY ${part} AND EXISTS ${part}/CMakeLists.txt)
            add_subdirectory(${part})
        endif()
    endforeach()
endfunction()
