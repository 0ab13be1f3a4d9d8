include(GoogleTest)

# qyn_add_test(<name> LABEL <subsystem> SOURCES <files...> LIBS <targets...> [GUI] [ENV <VAR=value...>]
#               [TIMEOUT <seconds>] [COST <n>] [SERIAL])
#
# SERIAL runs each case alone: cases that measure how long the program's event loop is held
# measure the program, not the disk and processor load of the cases beside them.
# COST puts the program's cases ahead of the others when ctest runs tests side by side (it
# starts the costliest first): end-to-end cases last from seconds to minutes, and those started
# last would leave the run waiting on them alone. Each such case has its own X display (Xvfb
# picks a free number itself), folders and ports, so that they run side by side.
#
# One GoogleTest executable whose cases ctest lists one by one, labelled after its subsystem
# so that `ctest -L workspace` runs that subsystem alone. Qt Test is linked for QSignalSpy and
# QTest helpers. GUI tests get a QApplication on the
# offscreen platform; the others a QCoreApplication, so they prove they need no display.
function(qyn_add_test name)
    cmake_parse_arguments(T "GUI;SERIAL" "LABEL;TIMEOUT;COST" "SOURCES;LIBS;ENV" ${ARGN})
    if(NOT T_LABEL)
        message(FATAL_ERROR "qyn_add_test(${name}): LABEL is required")
    endif()
    # A time limit catches a hang, not a slow run: it holds on a machine loaded to twice its
    # cores.
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 300)
    endif()
    # A sanitized build runs the same work several times slower (every access checked, every
    # allocation padded): its time limits grow with it, as its children's bounds do.
    if(FOLIANTA_SANITIZE)
        math(EXPR T_TIMEOUT "${T_TIMEOUT} * 4")
    endif()
    # A test whose sources are not all there yet (a colleague mid-work) is left out with a
    # warning instead of breaking everybody's configure.
    foreach(src IN LISTS T_SOURCES)
        get_filename_component(abs ${src} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
        if(NOT EXISTS ${abs})
            message(WARNING "qyn_add_test(${name}): ${src} does not exist; test left out")
            return()
        endif()
    endforeach()
    # The main is compiled into each program so that it sees the program's QYN_TEST_ENV.
    if(T_GUI)
        add_executable(${name} ${T_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/TestMainGui.cpp)
        target_link_libraries(${name} PRIVATE Qt6::Widgets)
    else()
        add_executable(${name} ${T_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/TestMainCore.cpp)
        target_link_libraries(${name} PRIVATE Qt6::Core)
    endif()
    target_link_libraries(${name} PRIVATE ${T_LIBS} Qt6::Test GTest::gtest GTest::gmock)
    # Shared test helpers are included as "tests/support/...".
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
    target_compile_definitions(${name} PRIVATE
        QYN_TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}"
        QYN_TEST_BINARY_DIR="${CMAKE_CURRENT_BINARY_DIR}")
    # The environment is compiled into the test program (its main applies it before Qt
    # starts), because ctest's ENVIRONMENT property does not survive test discovery intact.
    list(JOIN T_ENV "|" env)
    target_compile_definitions(${name} PRIVATE QYN_TEST_ENV="${env}")
    set(cost)
    if(T_COST)
        set(cost COST ${T_COST})
    endif()
    if(T_SERIAL)
        list(APPEND cost RUN_SERIAL TRUE)
    endif()
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        PROPERTIES LABELS ${T_LABEL} TIMEOUT ${T_TIMEOUT} ${cost})
endfunction()
