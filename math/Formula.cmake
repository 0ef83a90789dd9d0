# The formula lexer and parser: generated from Formula.g by Debian's antlr3 tool at build time
# (never committed) and compiled into tessik_math against the ANTLR 3 C runtime.

if(CMAKE_SCRIPT_MODE_FILE)
  # Script mode: run the tool quietly. Its C templates print a few dozen harmless warnings;
  # they are shown only when the tool fails.
  execute_process(
    COMMAND ${ANTLR3_TOOL} -lib ${GRAMMAR_DIR} -fo ${OUT_DIR} ${GRAMMAR_DIR}/Formula.g
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "antlr3 failed on Formula.g:\n${output}")
  endif()
  return()
endif()

find_program(ANTLR3_TOOL antlr3 REQUIRED)
find_path(ANTLR3C_INCLUDE_DIR antlr3.h REQUIRED)
find_library(ANTLR3C_LIBRARY antlr3c REQUIRED)

set(FORMULA_GENERATED_DIR ${CMAKE_CURRENT_BINARY_DIR}/formula)
set(_formula_sources ${FORMULA_GENERATED_DIR}/FormulaLexer.c ${FORMULA_GENERATED_DIR}/FormulaParser.c)
set(_formula_headers ${FORMULA_GENERATED_DIR}/FormulaLexer.h ${FORMULA_GENERATED_DIR}/FormulaParser.h)

add_custom_command(
  OUTPUT ${_formula_sources} ${_formula_headers}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${FORMULA_GENERATED_DIR}
  COMMAND ${CMAKE_COMMAND} -DANTLR3_TOOL=${ANTLR3_TOOL} -DGRAMMAR_DIR=${CMAKE_CURRENT_SOURCE_DIR}
          -DOUT_DIR=${FORMULA_GENERATED_DIR} -P ${CMAKE_CURRENT_LIST_FILE}
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/Formula.g ${CMAKE_CURRENT_SOURCE_DIR}/FormulaVocabulary.tokens
          ${CMAKE_CURRENT_LIST_FILE}
  COMMENT "Generating the formula lexer and parser"
  VERBATIM)

target_sources(tessik_math PRIVATE ${_formula_sources} ${_formula_headers})
# Generated code: its warnings are the tool's, not ours.
set_source_files_properties(${_formula_sources} PROPERTIES LANGUAGE C COMPILE_OPTIONS "-w"
  SKIP_PRECOMPILE_HEADERS ON SKIP_UNITY_BUILD_INCLUSION ON)
# Included as "formula/FormulaParser.h", apart from the math headers of the same names.
target_include_directories(tessik_math PRIVATE ${CMAKE_CURRENT_BINARY_DIR} ${ANTLR3C_INCLUDE_DIR})
target_link_libraries(tessik_math PUBLIC ${ANTLR3C_LIBRARY})
