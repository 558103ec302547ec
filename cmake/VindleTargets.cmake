# Helpers that turn the layer folders into targets. Sources are found by glob, one
# folder per subsystem, so adding a file to a subsystem folder needs no CMake edit.

# vindle_add_layer_library(<target> DIRS <dir>... LIBS <lib>... [HEADLESS])
# A static library of every .cpp in the subsystem folders below each DIR.
# HEADLESS compiles it and everything that uses it with wxUSE_GUI=0, as wxWidgets' own
# base-only configuration does, so that a GUI header or class in headless code fails to build.
function(vindle_add_layer_library target)
  cmake_parse_arguments(ARG "HEADLESS" "" "DIRS;LIBS" ${ARGN})
  set(sources "")
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS "${dir}/*.cpp")
    list(APPEND sources ${found})
  endforeach()
  if(sources)
    add_library(${target} STATIC ${sources})
    set(scope PUBLIC)
  else()
    # Header-only until its first source file arrives.
    add_library(${target} INTERFACE)
    set(scope INTERFACE)
  endif()
  target_include_directories(${target} ${scope} "${PROJECT_SOURCE_DIR}")
  target_link_libraries(${target} ${scope} ${ARG_LIBS})
  if(ARG_HEADLESS)
    target_compile_definitions(${target} ${scope} wxUSE_GUI=0)
  endif()
endfunction()

# vindle_add_test_dir(<target> DIR <dir> LIBS <lib>... [GUI] [FIXTURES <name>])
# One GoogleTest executable from every *Test.cpp below DIR, discovered by CTest.
# GUI tests start the GUI toolkit and run under a private Xvfb (tests/support/with-xvfb.sh), so they
# need no display of their own and parallel runs never share one. With FIXTURES every
# test of the executable requires that CTest fixture.
function(vindle_add_test_dir target)
  cmake_parse_arguments(ARG "GUI" "DIR;FIXTURES" "LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${ARG_DIR}/*Test.cpp")
  if(NOT sources)
    return()
  endif()
  add_executable(${target} ${sources})
  set(labels headless)
  if(ARG_GUI)
    target_link_libraries(${target} PRIVATE vindle_gui_test_main ${ARG_LIBS})
    set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR "${PROJECT_SOURCE_DIR}/tests/support/with-xvfb.sh")
    set(labels gui)
  else()
    target_link_libraries(${target} PRIVATE vindle_test_main ${ARG_LIBS})
  endif()
  set(fixtures "")
  if(ARG_FIXTURES)
    set(fixtures FIXTURES_REQUIRED ${ARG_FIXTURES})
  endif()
  gtest_discover_tests(${target}
    WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
    # A hung test (a dialog nobody answers, a lost child) fails after 5 minutes instead of
    # stalling the run; the slowest tests take under a minute on a loaded machine.
    PROPERTIES LABELS ${labels} ENVIRONMENT "VINDLE_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data"
               TIMEOUT 300 ${fixtures}
    DISCOVERY_TIMEOUT 60)
endfunction()

# vindle_add_bench_dir(<target> DIR <dir> [EXCLUDE <dir>...] LIBS <lib>...)
# One Google Benchmark executable from every *Bench.cpp below DIR but not below an EXCLUDE
# folder (one that another executable with other libraries takes); built, never run by CI.
function(vindle_add_bench_dir target)
  cmake_parse_arguments(ARG "" "DIR" "EXCLUDE;LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${ARG_DIR}/*Bench.cpp")
  foreach(excluded IN LISTS ARG_EXCLUDE)
    foreach(source IN LISTS sources)
      string(FIND "${source}" "${excluded}/" at)
      if(at EQUAL 0)
        list(REMOVE_ITEM sources "${source}")
      endif()
    endforeach()
  endforeach()
  if(NOT sources)
    return()
  endif()
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE benchmark::benchmark benchmark::benchmark_main ${ARG_LIBS})
endfunction()
