# One static library per engine area, with its tests and benches beside it.
#
#   jb_add_area(NAME jb-core DEPS <libs...>)
#
# builds library NAME from the *.cpp/*.c directly in the area's folder (and its
# subfolders other than tests/ and bench/), exposes src/ as the include root
# (so code includes "jb-core/JBRTTI.h"), builds tests/*.cpp into NAME_tests
# registered with CTest, and bench/*.cpp into one program each.
function(jb_add_area)
  cmake_parse_arguments(A "" "NAME" "DEPS;TEST_DEPS" ${ARGN})
  set(dir ${CMAKE_CURRENT_SOURCE_DIR})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
  list(FILTER srcs EXCLUDE REGEX "/(tests|bench)/")
  if(srcs)
    add_library(${A_NAME} STATIC ${srcs})
    target_include_directories(${A_NAME} PUBLIC ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/platform)
    target_link_libraries(${A_NAME} PUBLIC ${A_DEPS})
  else()
    add_library(${A_NAME} INTERFACE)
    target_include_directories(${A_NAME} INTERFACE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/platform)
    target_link_libraries(${A_NAME} INTERFACE ${A_DEPS})
  endif()

  if(JB_BUILD_TESTS)
    file(GLOB tests CONFIGURE_DEPENDS ${dir}/tests/*.cpp)
    if(tests)
      add_executable(${A_NAME}_tests ${tests})
      target_link_libraries(${A_NAME}_tests PRIVATE ${A_NAME} ${A_TEST_DEPS} jb_testsupport GTest::gtest GTest::gtest_main GTest::gmock)
      target_compile_definitions(${A_NAME}_tests PRIVATE JB_TEST_DIR="${dir}/tests")
      gtest_discover_tests(${A_NAME}_tests
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
        DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "JB_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
    endif()
  endif()

  if(JB_BUILD_BENCH)
    file(GLOB benches CONFIGURE_DEPENDS ${dir}/bench/*.cpp)
    foreach(b ${benches})
      get_filename_component(bname ${b} NAME_WE)
      add_executable(${A_NAME}_${bname} ${b})
      target_link_libraries(${A_NAME}_${bname} PRIVATE ${A_NAME})
      if(TARGET benchmark::benchmark)
        target_link_libraries(${A_NAME}_${bname} PRIVATE benchmark::benchmark)
      endif()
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
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  set_tests_properties(${T_NAME} PROPERTIES LABELS tsan)
  add_dependencies(jb_tsan_tests ${T_NAME})
endfunction()
