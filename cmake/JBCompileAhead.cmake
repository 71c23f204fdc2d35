# HLSL programs compiled when the engine is built, as the Direct3D 10 layer
# compiles them, so that a game's start-up knows their code and compiles
# none of them (src/jb-gfx/tools/dx10_compile_ahead.cpp). An area's tool is
# the tool's main, the area's LIST file (defining DX10CompileAheadSources,
# tools/DX10CompileAhead.h) and the SOURCES holding the texts, with the
# layer alone; it writes the table TABLE into the area's generated/ folder,
# which INCLUDED_BY (a source of the area) includes. A changed source
# relinks the tool, which writes the table again. A sanitizer build's tool
# keeps what the compiler library holds to its end, which is no leak of
# ours. The compiles are limited only by the processor time they use, so
# a busy machine's build waits for them.
#
#   jb_dx10_compile_ahead(AREA <area> LIST <file> SOURCES <file>... TABLE <name.inc> INCLUDED_BY <file>)
function(jb_dx10_compile_ahead)
  cmake_parse_arguments(C "" "AREA;LIST;TABLE;INCLUDED_BY" "SOURCES" ${ARGN})
  set(tool ${C_AREA}_dx10_compile_ahead)
  add_executable(${tool} ${CMAKE_SOURCE_DIR}/src/jb-gfx/tools/dx10_compile_ahead.cpp ${C_LIST} ${C_SOURCES})
  target_include_directories(${tool} PRIVATE ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${tool} PRIVATE jb-platform-d3d10)
  set(gen ${CMAKE_CURRENT_BINARY_DIR}/generated)
  add_custom_command(
    OUTPUT ${gen}/${C_TABLE}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${gen}
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 $<TARGET_FILE:${tool}> ${gen}/${C_TABLE}
    DEPENDS ${tool}
    COMMENT "Compiling the built-in HLSL programs of ${C_AREA}"
    VERBATIM)
  add_custom_target(${C_AREA}_dx10_code DEPENDS ${gen}/${C_TABLE})
  add_dependencies(${C_AREA} ${C_AREA}_dx10_code)
  target_include_directories(${C_AREA} PRIVATE ${gen})
  set_source_files_properties(${C_INCLUDED_BY} PROPERTIES OBJECT_DEPENDS ${gen}/${C_TABLE})
endfunction()
