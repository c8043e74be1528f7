# The few rules every target of the project follows, in one place.

add_library(client_warnings INTERFACE)
target_compile_options(client_warnings INTERFACE -Wall -Wextra -Werror)

# A library of one folder of src/: every .cpp directly in the calling folder.
#   client_library(net DEPS schema app_core engine PRIVATE_DEPS Threads::Threads)
function(client_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS;EXTRA_SOURCES" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${name} STATIC ${sources} ${ARG_EXTRA_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE client_warnings ${ARG_PRIVATE_DEPS})
endfunction()

# One GoogleTest executable per test folder, every test labelled with its area.
#   client_test(engine_tests LABEL engine LIBS engine)
function(client_test name)
  cmake_parse_arguments(ARG "" "LABEL" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main client_warnings)
  target_compile_definitions(${name} PRIVATE
    CLIENT_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    CLIENT_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS ${ARG_LABEL})
endfunction()

# One Google Benchmark executable per benchmark folder.
function(client_benchmark name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main client_warnings)
endfunction()

# Adds every direct sub-folder of the calling folder that has a CMakeLists.txt,
# so that each area brings its own targets without touching a shared list.
function(client_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# One libFuzzer executable, and its line in the list that fuzz/run reads:
#   client_fuzzer(frames_fuzzer SOURCES FrameReaderFuzzer.cpp LIBS net MAX_LEN 16384 SEEDS seeds)
#   client_fuzzer(wire_fuzzer SOURCES WireFuzzer.cpp LIBS wire_fuzz_targets
#                 SEED_TOOL wire_seed_corpus SEED_TOOL_ARGS ${PROJECT_SOURCE_DIR}/tests/wire)
# SEEDS are files or folders whose files start the corpus (relative paths are
# taken from the calling folder); a SEED_TOOL is run as TOOL ARGS... OUT_DIR
# to write more. The fuzz preset compiles everything with
# -fsanitize=fuzzer-no-link; linking here adds libFuzzer's driver.
function(client_fuzzer name)
  cmake_parse_arguments(ARG "" "MAX_LEN;SEED_TOOL" "SOURCES;LIBS;DEFINES;SEEDS;SEED_TOOL_ARGS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} fuzz_support client_warnings)
  target_compile_definitions(${name} PRIVATE ${ARG_DEFINES})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  if(NOT ARG_MAX_LEN)
    set(ARG_MAX_LEN 4096)
  endif()
  set(seeds "")
  foreach(seed IN LISTS ARG_SEEDS)
    cmake_path(ABSOLUTE_PATH seed BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} OUTPUT_VARIABLE absolute)
    list(APPEND seeds ${absolute})
  endforeach()
  list(JOIN seeds "|" seeds)
  set(tool "")
  if(ARG_SEED_TOOL)
    list(JOIN ARG_SEED_TOOL_ARGS "|" toolArgs)
    set(tool "$<TARGET_FILE:${ARG_SEED_TOOL}>|${toolArgs}")
  endif()
  # name, binary, longest input, seeds, seed tool and its arguments
  set_property(GLOBAL APPEND PROPERTY CLIENT_FUZZERS "${name}\t$<TARGET_FILE:${name}>\t${ARG_MAX_LEN}\t${seeds}\t${tool}")
endfunction()
