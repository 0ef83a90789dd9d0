# Helpers shared by every layer's CMakeLists.
#
# A new library: a CMakeLists.txt in its folder with one tessik_add_library call (its own folder only), an
# add_subdirectory line in the root CMakeLists.txt, and a line in scripts/layers.txt. Its tests: a
# tessik_add_tests line in tests/CMakeLists.txt. Both get the unity build and the precompiled standard
# headers below without further ado; a library whose sources do not compile as one (file-local names that
# clash) says NO_UNITY, a test folder whose files do compile as one says UNITY. The library's shared twin (see
# tessik_shared_twin) comes with it; a library made by plain add_library calls tessik_shared_twin itself.

option(VARNOLUX_UNITY "Compile the sources of each library and test executable in batches (unity build)" ON)
option(VARNOLUX_PCH "Precompile the standard and GoogleTest headers that the tree includes everywhere" ON)
# Small batches: both cores stay busy, and touching one file recompiles a few.
set(TESSIK_UNITY_BATCH 8 CACHE STRING "Sources per unity batch")
# A test batch spends most of its time generating code for the inline functions and templates its files share
# (GoogleTest's assertions, the layers' headers): larger batches generate each of them fewer times.
set(TESSIK_TEST_UNITY_BATCH 16 CACHE STRING "Test sources per unity batch")
# Under UndefinedBehaviorSanitizer, the tests' own sources can trap where a check fails instead of calling the
# runtime's reporter: every check stays, and the code generated for the reports (two fifths of a test batch's
# compile) goes. The trap is an illegal instruction, which AddressSanitizer reports with its stack where
# ASAN_OPTIONS has handle_sigill=1 (scripts/test.sh sets it); the layers keep the reporter's messages.
option(TESSIK_TEST_UBSAN_TRAP "Tests' own sources: failed UBSan checks trap instead of reporting" OFF)

# The standard and Boost headers that most of the tree includes (Boost's unordered map through core/HashMap.h).
# Only headers that every build of the tree has. Parsing them once cuts a unity batch's front-end time by a third to
# a half; a batch that needs few of them pays only for loading the larger header.
set(TESSIK_PCH_HEADERS <algorithm> <array> <atomic> <chrono> <cmath> <condition_variable> <cstdint> <cstring>
    <deque> <filesystem> <fstream> <functional> <limits> <list> <map> <memory> <mutex> <optional> <set> <sstream>
    <string> <string_view> <thread> <unordered_map> <unordered_set> <utility> <vector> <boost/unordered_map.hpp>)

# The precompiled headers are compiled once, in two small targets of their own, and reused by every library
# (position-independent code) and every test executable (position-independent executables).
function(tessik_pch_targets)
  if(NOT VARNOLUX_PCH OR TARGET tessik_pch)
    return()
  endif()
  set(stub ${CMAKE_BINARY_DIR}/tessik_pch.cpp)
  file(CONFIGURE OUTPUT ${stub} CONTENT "// The precompiled headers' own translation unit.\n")
  add_library(tessik_pch STATIC ${stub})
  set(headers "")
  foreach(header IN LISTS TESSIK_PCH_HEADERS)
    list(APPEND headers "$<$<COMPILE_LANGUAGE:CXX>:${header}>")
  endforeach()
  target_precompile_headers(tessik_pch PRIVATE ${headers})
  if(VARNOLUX_TESTS)
    set(test_stub ${CMAKE_BINARY_DIR}/tessik_test_pch.cpp)
    file(CONFIGURE OUTPUT ${test_stub} CONTENT "int main() { return 0; }\n")
    add_executable(tessik_test_pch ${test_stub})
    target_link_libraries(tessik_test_pch PRIVATE GTest::gtest GTest::gmock)
    target_precompile_headers(tessik_test_pch PRIVATE ${headers} "$<$<COMPILE_LANGUAGE:CXX>:<gtest/gtest.h>>"
      "$<$<COMPILE_LANGUAGE:CXX>:<gmock/gmock.h>>")
    tessik_test_ubsan_trap(tessik_test_pch)
  endif()
endfunction()

# A test executable, and the precompiled headers it reuses, compiled with the same checks.
function(tessik_test_ubsan_trap target)
  if(TESSIK_TEST_UBSAN_TRAP AND "undefined" IN_LIST VARNOLUX_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize-undefined-trap-on-error)
  endif()
endfunction()

# tessik_build_speed(<target> <pch target> <unity: ON|OFF> [<batch size>])
function(tessik_build_speed target pch unity)
  set(batch ${TESSIK_UNITY_BATCH})
  if(ARGC GREATER 3)
    set(batch ${ARGV3})
  endif()
  if(VARNOLUX_UNITY AND unity)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${batch})
    # g++ takes a batch's sources for headers and warns of test fixtures in anonymous namespaces.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
    endif()
  endif()
  if(VARNOLUX_PCH)
    tessik_pch_targets()
    if(TARGET ${pch})
      target_precompile_headers(${target} REUSE_FROM ${pch})
    endif()
  endif()
endfunction()

# Our layers register their classes with the object factory from static initialisers (TStaticFactory), which
# a plain static link drops when nothing references the object file: every tessik_* library is linked whole.
# (No layer sets a process-wide hook that way: each program's start-up wiring sets them.)
function(tessik_link_items out)
  tessik_layer_items(items WHOLE ${ARGN})
  set(${out} ${items} PARENT_SCOPE)
endfunction()

# Where the tree links its layers as shared libraries (VARNOLUX_SHARED_LAYERS), the tests and tools link the
# shared twin of each layer: a change in a layer then relinks that layer's library alone, not every test
# executable above it. A twin is linked from the objects of its static library, so nothing compiles twice, and
# the plug-ins keep linking the static libraries whole: they stay self-contained, as a host loads them.
function(tessik_shared_link_items out)
  if(VARNOLUX_SHARED_LAYERS)
    tessik_layer_items(items SHARED ${ARGN})
  else()
    tessik_layer_items(items WHOLE ${ARGN})
  endif()
  set(${out} ${items} PARENT_SCOPE)
endfunction()

# tessik_layer_deps(<out> <lib>...): every tessik_* library the given ones link, directly or through others.
function(tessik_layer_deps out)
  set(found "")
  set(queue ${ARGN})
  while(queue)
    list(POP_FRONT queue lib)
    if(NOT TARGET ${lib})
      continue()
    endif()
    get_target_property(links ${lib} INTERFACE_LINK_LIBRARIES)
    if(NOT links)
      continue()
    endif()
    foreach(link IN LISTS links)
      string(REGEX MATCH "tessik_[A-Za-z0-9_]+" dep "${link}")
      if(dep AND NOT dep IN_LIST found)
        list(APPEND found ${dep})
        list(APPEND queue ${dep})
      endif()
    endforeach()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# tessik_layer_items(<out> WHOLE|SHARED <lib>...): each tessik_* library linked whole, or its shared twin.
# Linked whole, a library that another one of the list already links is left out: listed before its user, it
# would be placed again after it, and two whole copies define every symbol twice.
function(tessik_layer_items out mode)
  set(items "")
  set(linked "")
  if(mode STREQUAL "WHOLE")
    tessik_layer_deps(linked ${ARGN})
  endif()
  foreach(lib IN LISTS ARGN)
    if(NOT lib MATCHES "^tessik_")
      list(APPEND items ${lib})
    elseif(lib IN_LIST linked)
      continue()
    elseif(mode STREQUAL "SHARED")
      list(APPEND items ${lib}_shared)
    else()
      list(APPEND items "$<LINK_LIBRARY:WHOLE_ARCHIVE,${lib}>")
    endif()
  endforeach()
  set(${out} ${items} PARENT_SCOPE)
endfunction()

# tessik_shared_twin(<library>): the shared twin of a layer's static library, with its usage requirements and
# links, each layer's static library replaced by its twin. Deferred to the end of the library's folder, where
# its links and definitions are complete and the packages it links are in scope.
function(tessik_shared_twin lib)
  if(NOT VARNOLUX_SHARED_LAYERS)
    return()
  endif()
  set(twin ${lib}_shared)
  # A layer linked whole, as tessik_link_items writes it.
  set(whole "\\$<LINK_LIBRARY:WHOLE_ARCHIVE,(tessik_[A-Za-z0-9_]+)>")
  get_target_property(type ${lib} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    add_library(${twin} INTERFACE)
  else()
    add_library(${twin} SHARED $<TARGET_OBJECTS:${lib}>)
    set_target_properties(${twin} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/shared-layers)
    # Every symbol the layer uses comes from a library it links: a call into a layer it does not declare
    # (one above it, say) fails its link rather than resolving in whatever executable loads it.
    target_link_options(${twin} PRIVATE -Wl,-z,defs)
    get_target_property(links ${lib} LINK_LIBRARIES)
    if(links)
      string(REGEX REPLACE "${whole}" "\\1_shared" links "${links}")
      set_property(TARGET ${twin} PROPERTY LINK_LIBRARIES "${links}")
    endif()
  endif()
  foreach(property IN ITEMS INTERFACE_LINK_LIBRARIES INTERFACE_INCLUDE_DIRECTORIES
                            INTERFACE_SYSTEM_INCLUDE_DIRECTORIES INTERFACE_COMPILE_DEFINITIONS
                            INTERFACE_COMPILE_OPTIONS INTERFACE_COMPILE_FEATURES)
    get_target_property(value ${lib} ${property})
    if(value)
      if(property STREQUAL "INTERFACE_LINK_LIBRARIES")
        string(REGEX REPLACE "${whole}" "\\1_shared" value "${value}")
      endif()
      set_property(TARGET ${twin} PROPERTY ${property} "${value}")
    endif()
  endforeach()
endfunction()

# A deferred call reads its arguments when it runs: the library's name is written into it now.
function(tessik_defer_shared_twin lib)
  cmake_language(EVAL CODE "cmake_language(DEFER CALL tessik_shared_twin [[${lib}]])")
endfunction()

# tessik_whole_twin(<executable>): where the tree links its layers as shared libraries, the executable linked a
# second time from its own objects, with every layer's static library whole, as the static builds (release)
# link it: a symbol that the executable and a layer, or two layers, both define fails that link, where the
# shared libraries let one of them win. Built by the target whole_links only, so nothing compiles twice.
function(tessik_whole_twin exe)
  get_target_property(links ${exe} LINK_LIBRARIES)
  set(layers "")
  set(others "")
  set(shared OFF)
  foreach(link IN LISTS links)
    if(link MATCHES "^(tessik_[A-Za-z0-9_]+)_shared$")
      list(APPEND layers ${CMAKE_MATCH_1})
      set(shared ON)
    elseif(link MATCHES "^\\$<LINK_LIBRARY:WHOLE_ARCHIVE,(tessik_[A-Za-z0-9_]+)>$")
      list(APPEND layers ${CMAKE_MATCH_1})
    else()
      list(APPEND others ${link})
    endif()
  endforeach()
  if(NOT shared)
    return()
  endif()
  tessik_layer_items(items WHOLE ${layers})
  set(twin ${exe}_whole)
  add_executable(${twin} EXCLUDE_FROM_ALL $<TARGET_OBJECTS:${exe}>)
  target_link_libraries(${twin} PRIVATE ${items} ${others})
  # Only the link is checked, and a sanitized executable with every layer whole takes hundreds of megabytes:
  # the twin is left as an empty file once linked (without symbols or debug information, to write less).
  target_link_options(${twin} PRIVATE -Wl,--strip-all)
  add_custom_command(TARGET ${twin} POST_BUILD COMMAND ${CMAKE_COMMAND} -E rm -f $<TARGET_FILE:${twin}>
    COMMAND ${CMAKE_COMMAND} -E touch $<TARGET_FILE:${twin}> VERBATIM)
  get_target_property(exports ${exe} ENABLE_EXPORTS)
  if(exports)
    set_target_properties(${twin} PROPERTIES ENABLE_EXPORTS ON)
  endif()
  if(NOT TARGET whole_links)
    add_custom_target(whole_links)
  endif()
  add_dependencies(whole_links ${twin})
endfunction()

function(tessik_defer_whole_twin exe)
  if(VARNOLUX_SHARED_LAYERS)
    cmake_language(EVAL CODE "cmake_language(DEFER CALL tessik_whole_twin [[${exe}]])")
  endif()
endfunction()

# tessik_add_library(<target> DIRS <folder> [LIBS <lib>...] [NO_UNITY])
# A static library of every .cpp (and .c) of the folder, relative to the source root: a library compiles
# its own folder only (scripts/layers.txt says what it may include).
function(tessik_add_library target)
  cmake_parse_arguments(ARG "NO_UNITY" "" "DIRS;LIBS" ${ARGN})
  set(sources "")
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB dir_sources CONFIGURE_DEPENDS
      ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.c)
    list(APPEND sources ${dir_sources})
  endforeach()
  # A layer that has only headers so far is an interface library.
  if(NOT sources)
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR})
    # Linked as a static layer links them, or a static user meets the same library with two link features.
    if(ARG_LIBS)
      tessik_link_items(items ${ARG_LIBS})
      target_link_libraries(${target} INTERFACE ${items})
    endif()
    tessik_defer_shared_twin(${target})
    return()
  endif()
  add_library(${target} STATIC ${sources})
  tessik_defer_shared_twin(${target})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
  if(ARG_NO_UNITY)
    tessik_build_speed(${target} tessik_pch OFF)
  else()
    tessik_build_speed(${target} tessik_pch ON)
  endif()
  if(ARG_LIBS)
    tessik_link_items(items ${ARG_LIBS})
    target_link_libraries(${target} PUBLIC ${items})
  endif()
endfunction()

# tessik_test_names(<out> <executable>): the CTest entries that run the executable (more than one where it is sharded).
function(tessik_test_names out exe)
  get_property(names GLOBAL PROPERTY TESSIK_TEST_NAMES_${exe})
  set(${out} ${names} PARENT_SCOPE)
endfunction()

# tessik_add_tests(<folder> LIBS <lib>... [UNITY] [STATIC])
# A folder's tests are compiled in batches where it says UNITY, which every folder whose file-local names are
# unique does (tests/CMakeLists.txt says how); they always get the precompiled GoogleTest headers. They link the
# layers' shared twins, or the static libraries whole where the folder says STATIC (tests that need the layer
# inside their executable).
# Every tests/<folder>/*Test.cpp goes into one executable per label:
#   *X11Test.cpp     -> <name>_x11_tests, label x11 (run under Xvfb)
#   *ThreadsTest.cpp -> <name>_threads_tests, label threads (also run in the tsan build)
#   any other        -> <name>_tests
# Helper sources in the folder that do not end in Test.cpp are linked into each executable.
function(tessik_add_tests folder)
  cmake_parse_arguments(ARG "UNITY;STATIC;UBSAN_REPORTER" "" "LIBS" ${ARGN})
  string(REPLACE "/" "_" name ${folder})
  set(dir ${CMAKE_SOURCE_DIR}/tests/${folder})
  file(GLOB all CONFIGURE_DEPENDS ${dir}/*.cpp)
  set(plain "")
  set(x11 "")
  set(threads "")
  set(support "")
  foreach(f IN LISTS all)
    if(f MATCHES "X11Test\\.cpp$")
      list(APPEND x11 ${f})
    elseif(f MATCHES "ThreadsTest\\.cpp$")
      list(APPEND threads ${f})
    elseif(f MATCHES "Test\\.cpp$")
      list(APPEND plain ${f})
    else()
      list(APPEND support ${f})
    endif()
  endforeach()
  foreach(kind IN ITEMS plain x11 threads)
    if(NOT ${kind})
      continue()
    endif()
    if(kind STREQUAL "plain")
      set(exe ${name}_tests)
      set(labels unit)
    else()
      set(exe ${name}_${kind}_tests)
      set(labels ${kind})
    endif()
    add_executable(${exe} ${${kind}} ${support})
    target_include_directories(${exe} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
    if(ARG_STATIC)
      tessik_link_items(items ${ARG_LIBS})
    else()
      tessik_shared_link_items(items ${ARG_LIBS})
    endif()
    target_link_libraries(${exe} PRIVATE ${items} GTest::gtest GTest::gtest_main GTest::gmock)
    tessik_build_speed(${exe} tessik_test_pch ${ARG_UNITY} ${TESSIK_TEST_UNITY_BATCH})
    # UBSAN_REPORTER: the folder's tests give UBSan's reporter a suppressions file, which a trap cannot read.
    if(NOT ARG_UBSAN_REPORTER)
      tessik_test_ubsan_trap(${exe})
    endif()
    # Optimised, g++ 12 takes its own std::string concatenations ("a" + s) in the tests' expectations for
    # overflows (fixed in g++ 13); the layers' code avoids that form instead.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
      target_compile_options(${exe} PRIVATE
        $<$<NOT:$<CONFIG:Debug>>:-Wno-stringop-overflow> $<$<NOT:$<CONFIG:Debug>>:-Wno-array-bounds>
        $<$<NOT:$<CONFIG:Debug>>:-Wno-restrict>)
    endif()
    # One CTest entry per executable: a process per test case costs far more than the cases themselves
    # under the sanitizers. GoogleTest's own output names the failing case.
    # A home (with its XDG folders) and a temporary folder of each executable's own inside the build tree,
    # emptied before each run: what the tests write under fixed names meets neither another executable's nor
    # another build tree's run, and nothing reaches the user's home (scripts/test.sh checks that).
    # An executable listed in TESSIK_TEST_SHARDS (<executable>:<count>) is that many entries, each running its
    # share of the cases (GoogleTest's sharding) with a home of its own, so that a long one runs side by side.
    set(shards 1)
    foreach(entry IN LISTS TESSIK_TEST_SHARDS)
      if(entry MATCHES "^${exe}:([0-9]+)$")
        set(shards ${CMAKE_MATCH_1})
      endif()
    endforeach()
    set(names "")
    foreach(shard RANGE 1 ${shards})
      set(test ${exe})
      if(shards GREATER 1)
        set(test ${exe}.${shard}of${shards})
      endif()
      add_test(NAME ${test} COMMAND sh ${CMAKE_SOURCE_DIR}/cmake/run-test.sh ${CMAKE_BINARY_DIR}/test-home/${test}
        ${CMAKE_BINARY_DIR}/test-tmp/${test} $<TARGET_FILE:${exe}> --gtest_color=no
        WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/tests/${folder})
      set_tests_properties(${test} PROPERTIES LABELS "${labels}" TIMEOUT 600)
      if(shards GREATER 1)
        math(EXPR index "${shard} - 1")
        set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT GTEST_TOTAL_SHARDS=${shards} GTEST_SHARD_INDEX=${index})
      endif()
      list(APPEND names ${test})
    endforeach()
    set_property(GLOBAL PROPERTY TESSIK_TEST_NAMES_${exe} ${names})
    tessik_defer_whole_twin(${exe})
    if(kind STREQUAL "threads")
      set_property(GLOBAL APPEND PROPERTY TESSIK_THREADS_TESTS ${exe})
    endif()
  endforeach()
endfunction()
