# One static library per engine area, with its tests and benches beside it.
#
#   jb_add_area(NAME jb-core DEPS <libs...> TEST_DEPS <libs...>)
#
# builds library NAME from the *.cpp/*.c directly in the area's folder (and its
# subfolders other than tests/ and bench/), exposes src/ as the include root
# (so code includes "jb-core/JBRTTI.h"), builds tests/*.cpp into NAME_tests
# registered with CTest, and bench/*.cpp into one program each (in the smoke
# build, JB_BENCH_SMOKE, into entries of one program, jb_add_bench below).
#
# The test program is registered one CTest test per test case (discovered
# after the build), or with JB_TEST_PER_PROGRAM as one CTest test running the
# whole program once and writing its results to JB_TEST_RESULTS_DIR/NAME_tests.xml.

# The start order of the test command's runs. CTest starts the costliest
# tests first, by their times in earlier runs of the same build folder; a
# clean clone has none, and a long program started last would keep one core
# busy after the rest are done. cmake/test-costs.txt lists the seconds each
# test program, race test, bench and fuzz target took in a run of the test
# command (scripts/test-costs.sh rewrites it from a run's CTest records); a
# test missing from it (a new one) starts after the listed ones.
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/test-costs.txt jb_cost_rows REGEX "^[^#]")
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_LIST_DIR}/test-costs.txt)
foreach(row ${jb_cost_rows})
  if(row MATCHES "^([^ ]+) +([0-9.]+)")
    set_property(GLOBAL PROPERTY JB_TEST_COST_${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
  endif()
endforeach()
function(jb_test_cost test)
  get_property(cost GLOBAL PROPERTY JB_TEST_COST_${test})
  if(cost)
    set_tests_properties(${test} PROPERTIES COST ${cost})
  endif()
endfunction()

# Unity batching of a library's sources (see the top CMakeLists), and the
# libraries' compile options of the test command's builds
# (JB_LIB_COMPILE_OPTIONS, there -O0). A source that must stay a translation
# unit of its own is marked in its area's CMakeLists with the source property
# SKIP_UNITY_BUILD_INCLUSION. A library whose code a fuzz target's runs go
# through keeps the build type's optimisation (jb_fuzz_guided): the fuzz runs
# are a fixed number of executions, so slower code only makes them longer.
# So does a library named in JB_LIB_KEEP_OPTIMISED, one the tests spend much
# of their time in: its optimised code saves the tests more than it costs to
# compile.
function(jb_library_options target)
  if(JB_UNITY_LIBS)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${JB_UNITY_LIB_BATCH})
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
  if(target IN_LIST JB_LIB_KEEP_OPTIMISED)
    set_target_properties(${target} PROPERTIES JB_KEEP_OPTIMISED ON)
  endif()
  if(JB_LIB_COMPILE_OPTIONS)
    target_compile_options(${target} PRIVATE
      "$<$<NOT:$<OR:$<BOOL:$<TARGET_PROPERTY:JB_FUZZ_GUIDED>>,$<BOOL:$<TARGET_PROPERTY:JB_KEEP_OPTIMISED>>>>:${JB_LIB_COMPILE_OPTIONS}>")
  endif()
endfunction()

# Marks a library as the code a fuzz target explores: it carries libFuzzer's
# coverage instrumentation (on every library it would cost a tenth more
# compile time for nothing) and keeps the build type's optimisation.
function(jb_fuzz_guided target)
  if(JB_FUZZ)
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link)
    set_target_properties(${target} PROPERTIES JB_FUZZ_GUIDED ON)
  endif()
endfunction()

# Test-file compile options and unity batching (see the top CMakeLists).
function(jb_test_program_options target)
  if(JB_TEST_COMPILE_OPTIONS)
    target_compile_options(${target} PRIVATE ${JB_TEST_COMPILE_OPTIONS})
  endif()
  if(JB_UNITY_TESTS)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${JB_UNITY_BATCH})
    # A batch includes the test files, so the compiler takes their anonymous
    # namespaces for a header's and warns about fixtures derived from them.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

# One precompiled header of the third-party and standard headers most test
# files include, built once and shared by every test program (their compile
# options are the same; the definitions of their own, such as JB_TEST_DIR,
# do not reach these headers). Project headers stay out of it, so a test
# still sees its own headers in the order it includes them.
function(jb_test_pch_target)
  if(TARGET jb_test_pch OR NOT JB_TEST_PCH)
    return()
  endif()
  # The holder is a program like the test programs, so that it is compiled
  # exactly as they are (a library would be position-independent code, which
  # the compiler refuses to share with a program).
  set(src ${CMAKE_BINARY_DIR}/jb_test_pch.cpp)
  if(NOT EXISTS ${src})
    file(WRITE ${src} "// The holder of the test programs' shared precompiled header.\nint main() { return 0; }\n")
  endif()
  add_executable(jb_test_pch EXCLUDE_FROM_ALL ${src})
  target_link_libraries(jb_test_pch PRIVATE GTest::gtest)
  jb_test_program_options(jb_test_pch)
  target_precompile_headers(jb_test_pch PRIVATE
    <gtest/gtest.h> <algorithm> <atomic> <cmath> <cstring> <functional> <map> <memory>
    <random> <set> <sstream> <string> <thread> <vector>)
endfunction()

function(jb_test_program_pch target)
  if(JB_TEST_PCH)
    jb_test_pch_target()
    target_precompile_headers(${target} REUSE_FROM jb_test_pch)
  endif()
endfunction()

# The arguments that make a test program write its results as XML, when the
# programs run whole.
function(jb_test_xml_args out target)
  if(JB_TEST_PER_PROGRAM)
    set(${out} --gtest_output=xml:${JB_TEST_RESULTS_DIR}/${target}.xml PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

# Registers the test program TARGET with CTest, run in the current binary
# folder: one CTest test per test case (discovered after the build), or with
# JB_TEST_PER_PROGRAM one test running the whole program once, writing its
# results as XML (so the test command's closing count includes its cases),
# started by its cost in cmake/test-costs.txt. PROPERTIES go to either kind.
# SHARDS N runs a long program whole as N CTest tests (TARGET_1 .. TARGET_N),
# each running every Nth of its cases, so that they run side by side.
#
#   jb_register_test_program(TARGET [SHARDS N] [PROPERTIES <name value>...])
# Seconds a test may run before CTest stops it: a guard against a hang
# only, far past what any test program takes on a busy machine (the test
# command passes its own, JB_TEST_TIMEOUT).
set(JB_TEST_TIMEOUT 3000 CACHE STRING "Seconds a test may run before CTest stops it as hung")

function(jb_register_test_program target)
  cmake_parse_arguments(R "" "SHARDS" "PROPERTIES" ${ARGN})
  if(JB_TEST_PER_PROGRAM AND R_SHARDS)
    foreach(k RANGE 1 ${R_SHARDS})
      math(EXPR index "${k} - 1")
      set(name ${target}_${k})
      add_test(NAME ${name} COMMAND ${target} --gtest_output=xml:${JB_TEST_RESULTS_DIR}/${name}.xml
               WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
      set_tests_properties(${name} PROPERTIES ENVIRONMENT "GTEST_TOTAL_SHARDS=${R_SHARDS};GTEST_SHARD_INDEX=${index}")
      if(R_PROPERTIES)
        set_tests_properties(${name} PROPERTIES ${R_PROPERTIES})
      endif()
      jb_test_cost(${name})
    endforeach()
  elseif(JB_TEST_PER_PROGRAM)
    jb_test_xml_args(xml ${target})
    add_test(NAME ${target} COMMAND ${target} ${xml} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    if(R_PROPERTIES)
      set_tests_properties(${target} PROPERTIES ${R_PROPERTIES})
    endif()
    jb_test_cost(${target})
  else()
    set(props "")
    if(R_PROPERTIES)
      set(props PROPERTIES ${R_PROPERTIES})
    endif()
    gtest_discover_tests(${target}
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
      DISCOVERY_TIMEOUT 600
      ${props})
  endif()
endfunction()

# Fuzz targets (clang builds with JB_FUZZ=ON): every fuzz/fuzz_NAME.cpp of a
# directory becomes the libFuzzer program AREA_fuzz_NAME, linked with LIBS,
# and part of the aggregate target jb_fuzz_targets. Its seed corpus is
# fuzz/corpus/NAME/ and its dictionary, when the format has one,
# fuzz/NAME.dict. Each program is registered with CTest (label fuzz): it runs
# over its corpus, then JB_FUZZ_RUNS executions more from a fixed seed, with
# the memory limits every decoder must keep and a time limit per input; a
# crash, a leak, a sanitizer report, an input over the limits or one that
# takes longer than JB_FUZZ_INPUT_SECONDS fails the test. (The slowest seeds
# take well under a second; a decoder that needs seconds for one small
# input is slow by design or by fault, and either should be seen.)
if(NOT TARGET jb_fuzz_targets)
  add_custom_target(jb_fuzz_targets)
endif()
function(jb_add_fuzz_targets area dir)
  if(NOT JB_FUZZ)
    return()
  endif()
  file(GLOB fuzzers CONFIGURE_DEPENDS ${dir}/fuzz/fuzz_*.cpp)
  # The decoder's own library guides the fuzzer.
  if(fuzzers)
    jb_fuzz_guided(${area})
  endif()
  foreach(f ${fuzzers})
    get_filename_component(fname ${f} NAME_WE)
    string(REGEX REPLACE "^fuzz_" "" fname ${fname})
    set(p ${area}_fuzz_${fname})
    add_executable(${p} EXCLUDE_FROM_ALL ${f})
    target_link_libraries(${p} PRIVATE ${area} ${ARGN})
    target_link_options(${p} PRIVATE -fsanitize=fuzzer)
    add_dependencies(jb_fuzz_targets ${p})
    set(corpus ${dir}/fuzz/corpus/${fname})
    set(work ${CMAKE_CURRENT_BINARY_DIR}/fuzz-work/${fname})
    # An area may give one target fewer executions (JB_FUZZ_RUNS_NAME).
    set(runs ${JB_FUZZ_RUNS})
    if(DEFINED JB_FUZZ_RUNS_${fname})
      set(runs ${JB_FUZZ_RUNS_${fname}})
    endif()
    set(args -rss_limit_mb=512 -malloc_limit_mb=256 -seed=${JB_FUZZ_SEED} -runs=${runs}
             -max_total_time=120 -timeout=${JB_FUZZ_INPUT_SECONDS} -print_final_stats=1 -artifact_prefix=${work}/)
    if(EXISTS ${dir}/fuzz/${fname}.dict)
      list(APPEND args -dict=${dir}/fuzz/${fname}.dict)
    endif()
    # New inputs go to a scratch folder first in the list; the seeds are
    # only read.
    add_test(NAME ${p} COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=1
             ${CMAKE_SOURCE_DIR}/scripts/fuzz-run.sh ${work} $<TARGET_FILE:${p}> ${args} ${corpus})
    set_tests_properties(${p} PROPERTIES LABELS fuzz)
    jb_test_cost(${p})
  endforeach()
endfunction()

if(NOT TARGET jb_benches)
  add_custom_target(jb_benches)
endif()

# The smoke run's benches (JB_BENCH_SMOKE) share one program: each bench file
# is compiled as before (its main renamed after the bench), and one link of
# jb_bench_smoke takes the place of a link per bench, each of which pulled in
# the sanitized libraries once more. The program runs the bench its first
# argument names, with the arguments after it; each bench stays a CTest test
# of its own under its own name. Release bench builds keep one program per
# bench (the figures come from those).
#
# jb_add_bench(AREA FILE) adds the bench FILE of AREA as target AREA_NAME:
# a program, or in the smoke build the object files of one entry of
# jb_bench_smoke. Either way an area's CMakeLists adds libraries,
# definitions and test properties to it by that name.
# The smoke build's bench files share a precompiled header of the standard
# headers (most of what each parses); its holder is compiled as they are.
function(jb_bench_pch target)
  if(NOT JB_TEST_PCH)
    return()
  endif()
  if(NOT TARGET jb_bench_pch)
    set(src ${CMAKE_BINARY_DIR}/jb_bench_pch.cpp)
    if(NOT EXISTS ${src})
      file(WRITE ${src} "// The holder of the smoke benches' shared precompiled header.\n")
    endif()
    add_library(jb_bench_pch OBJECT EXCLUDE_FROM_ALL ${src})
    if(JB_BENCH_COMPILE_OPTIONS)
      target_compile_options(jb_bench_pch PRIVATE ${JB_BENCH_COMPILE_OPTIONS})
    endif()
    target_precompile_headers(jb_bench_pch PRIVATE
      <algorithm> <atomic> <chrono> <cmath> <cstdio> <cstdlib> <cstring> <functional> <map> <memory>
      <mutex> <random> <set> <sstream> <string> <thread> <vector>)
  endif()
  target_precompile_headers(${target} REUSE_FROM jb_bench_pch)
endfunction()

function(jb_add_bench area b)
  get_filename_component(bname ${b} NAME_WE)
  set(p ${area}_${bname})
  if(JB_BENCH_SMOKE)
    add_library(${p} OBJECT ${b})
    jb_bench_pch(${p})
    string(MAKE_C_IDENTIFIER ${p} entry)
    target_compile_definitions(${p} PRIVATE main=jb_bench_main_${entry})
    file(READ ${b} text)
    if(text MATCHES "int[ \t]+main[ \t]*\\([ \t]*(void)?[ \t]*\\)")
      set(args "")
    else()
      set(args "int, char**")
    endif()
    set_property(GLOBAL APPEND PROPERTY JB_SMOKE_BENCHES "${p}|${entry}|${args}")
  else()
    add_executable(${p} ${b})
  endif()
  target_link_libraries(${p} PRIVATE ${area})
  if(JB_BENCH_COMPILE_OPTIONS)
    target_compile_options(${p} PRIVATE ${JB_BENCH_COMPILE_OPTIONS})
  endif()
  if(TARGET benchmark::benchmark)
    target_link_libraries(${p} PRIVATE benchmark::benchmark)
  endif()
  add_dependencies(jb_benches ${p})
  # The smoke run: each bench reads JB_BENCH_SMOKE and picks small sizes,
  # so it only proves the program still runs; its figures mean nothing.
  # In the sanitizer build (where the test command runs them) the leak
  # checker skips the desktop libraries' own allocations.
  if(JB_BENCH_SMOKE)
    add_test(NAME ${p} COMMAND jb_bench_smoke ${p} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(${p} PROPERTIES LABELS bench ENVIRONMENT "JB_BENCH_SMOKE=1;JB_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
    jb_test_cost(${p})
    if(JB_SANITIZE)
      set_property(TEST ${p} APPEND PROPERTY ENVIRONMENT
        "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/cmake/bench-leaks.supp")
    endif()
  endif()
endfunction()

# Links jb_bench_smoke once every area has added its benches (deferred to the
# end of the top directory, so the areas' own settings on their benches are
# in place). A bench an area leaves out of the build (EXCLUDE_FROM_ALL) stays
# out of the program too.
function(jb_add_bench_smoke_program)
  get_property(benches GLOBAL PROPERTY JB_SMOKE_BENCHES)
  if(NOT benches)
    return()
  endif()
  set(decls "")
  set(rows "")
  set(members "")
  set(exports OFF)
  foreach(row ${benches})
    string(REPLACE "|" ";" row "${row}")
    list(GET row 0 p)
    list(GET row 1 entry)
    list(LENGTH row n)
    set(args "")
    if(n GREATER 2)
      list(GET row 2 args)
    endif()
    get_target_property(skip ${p} EXCLUDE_FROM_ALL)
    if(skip)
      continue()
    endif()
    get_target_property(exp ${p} ENABLE_EXPORTS)
    if(exp)
      set(exports ON)
    endif()
    list(APPEND members ${p})
    string(APPEND decls "int jb_bench_main_${entry}(${args});\n")
    if(args)
      string(APPEND rows "    {\"${p}\", jb_bench_main_${entry}},\n")
    else()
      string(APPEND rows "    {\"${p}\", [](int, char**) { return jb_bench_main_${entry}(); }},\n")
    endif()
  endforeach()
  set(src ${CMAKE_BINARY_DIR}/jb_bench_smoke.cpp)
  file(CONFIGURE OUTPUT ${src} @ONLY CONTENT [[
// Generated by cmake/JBArea.cmake: the smoke build's benches in one program.
#include <cstdio>
#include <cstring>

@decls@
namespace {
struct JBSmokeBench {
    const char* name;
    int (*run)(int, char**);
};
const JBSmokeBench kJBSmokeBenches[] = {
@rows@};
}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2) {
        for (const JBSmokeBench& b : kJBSmokeBenches) {
            // The bench sees its own name as its program name.
            if (std::strcmp(argv[1], b.name) == 0) return b.run(argc - 1, argv + 1);
        }
    }
    std::fprintf(stderr, "usage: %s BENCH [ARGS...]; the benches:\n", argv[0]);
    for (const JBSmokeBench& b : kJBSmokeBenches) std::fprintf(stderr, "  %s\n", b.name);
    return 2;
}
]])
  add_executable(jb_bench_smoke ${src})
  target_link_libraries(jb_bench_smoke PRIVATE ${members})
  if(JB_BENCH_COMPILE_OPTIONS)
    target_compile_options(jb_bench_smoke PRIVATE ${JB_BENCH_COMPILE_OPTIONS})
  endif()
  if(exports)
    set_target_properties(jb_bench_smoke PROPERTIES ENABLE_EXPORTS ON)
  endif()
  add_dependencies(jb_benches jb_bench_smoke)
endfunction()
if(JB_BENCH_SMOKE)
  cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL jb_add_bench_smoke_program)
endif()

function(jb_add_area)
  cmake_parse_arguments(A "" "NAME" "DEPS;TEST_DEPS" ${ARGN})
  set(dir ${CMAKE_CURRENT_SOURCE_DIR})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
  list(FILTER srcs EXCLUDE REGEX "/(tests|bench)/")
  # Fuzz targets and build-time tools are programs of their own (matched
  # below the area's folder only, so a checkout in a folder named "fuzz"
  # still builds).
  set(kept)
  foreach(s ${srcs})
    file(RELATIVE_PATH rel ${dir} ${s})
    if(NOT rel MATCHES "^(fuzz|tools)/")
      list(APPEND kept ${s})
    endif()
  endforeach()
  set(srcs ${kept})
  if(srcs)
    add_library(${A_NAME} STATIC ${srcs})
    target_include_directories(${A_NAME} PUBLIC ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/platform)
    target_link_libraries(${A_NAME} PUBLIC ${A_DEPS})
    jb_library_options(${A_NAME})
  else()
    add_library(${A_NAME} INTERFACE)
    target_include_directories(${A_NAME} INTERFACE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/platform)
    target_link_libraries(${A_NAME} INTERFACE ${A_DEPS})
  endif()

  if(JB_BUILD_TESTS)
    file(GLOB tests CONFIGURE_DEPENDS ${dir}/tests/*.cpp)
    if(tests)
      set(t ${A_NAME}_tests)
      add_executable(${t} ${tests})
      target_link_libraries(${t} PRIVATE ${A_NAME} ${A_TEST_DEPS} jb_testsupport GTest::gtest GTest::gtest_main GTest::gmock)
      target_compile_definitions(${t} PRIVATE JB_TEST_DIR="${dir}/tests")
      jb_test_program_options(${t})
      jb_test_program_pch(${t})
      jb_register_test_program(${t} PROPERTIES ENVIRONMENT "JB_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
    endif()
  endif()

  jb_add_fuzz_targets(${A_NAME} ${dir})

  if(JB_BUILD_BENCH)
    file(GLOB benches CONFIGURE_DEPENDS ${dir}/bench/*.cpp)
    foreach(b ${benches})
      jb_add_bench(${A_NAME} ${b})
    endforeach()
  endif()
endfunction()

# A race test, built and run only in the ThreadSanitizer build (JB_TSAN=ON):
#
#   jb_add_tsan_test(NAME jb-stream_tsan SOURCES tests/tsan/x.cpp DEPS jb-stream)
#
# The executable is registered with CTest under the label "tsan" and is part
# of the aggregate target jb_tsan_tests.
if(NOT TARGET jb_tsan_tests)
  add_custom_target(jb_tsan_tests)
endif()
function(jb_add_tsan_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;DEPS" ${ARGN})
  if(NOT JB_TSAN OR NOT JB_BUILD_TESTS)
    return()
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_DEPS} jb_testsupport GTest::gtest GTest::gtest_main)
  # Compiled as the test programs are: test-file options, unity batches and
  # the shared precompiled header (of this build's own flags).
  jb_test_program_options(${T_NAME})
  jb_test_program_pch(${T_NAME})
  jb_test_xml_args(xml ${T_NAME})
  add_test(NAME ${T_NAME} COMMAND ${T_NAME} ${xml})
  set_tests_properties(${T_NAME} PROPERTIES LABELS tsan)
  jb_test_cost(${T_NAME})
  add_dependencies(jb_tsan_tests ${T_NAME})
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/JBCompileAhead.cmake)
