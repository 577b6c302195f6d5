# Test programs run under Wine through the cross-compiling emulator
# (scripts/wine-run.sh); each gets the label of its top folder, and
# `window` when it needs a display.
enable_testing()
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_SOURCE_DIR}/scripts/wine-run.sh;--prefix;${CMAKE_BINARY_DIR}/wineprefix;--path;${KELVARIN_BIN}"
  CACHE STRING "" FORCE)

# Wine sees the Unix root as drive Z:.
function(kelvarin_windows_path out unix_path)
  string(REPLACE "/" "\\\\" p "${unix_path}")
  set(${out} "Z:${p}" PARENT_SCOPE)
endfunction()
kelvarin_windows_path(KELVARIN_FIXTURES_WIN "${KELVARIN_FIXTURES}")
kelvarin_windows_path(KELVARIN_BIN_WIN "${KELVARIN_BIN}")
kelvarin_windows_path(KELVARIN_SOURCE_WIN "${CMAKE_SOURCE_DIR}")

# Every test program takes seconds; one still running after the time-out
# hangs. The runner then prints its threads' stacks and ends it, and CTest's
# own time-out, a little later, only backs that up.
function(kelvarin_test_timeouts runner_out ctest_out timeout)
  if(NOT timeout)
    set(timeout 180)
  endif()
  math(EXPR ctest_timeout "${timeout} + 120")
  set(${runner_out} ${timeout} PARENT_SCOPE)
  set(${ctest_out} ${ctest_timeout} PARENT_SCOPE)
endfunction()

# kelvarin_test(NAME name LABEL label [WINDOW] [TIMEOUT s] SOURCES ... LIBS ...)
function(kelvarin_test)
  cmake_parse_arguments(T "WINDOW" "NAME;LABEL;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${KELVARIN_TEST_BIN}")
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} gtest_main)
  target_compile_definitions(${T_NAME} PRIVATE
    "KELVARIN_FIXTURES_DIR=L\"${KELVARIN_FIXTURES_WIN}\""
    "KELVARIN_BIN_DIR=L\"${KELVARIN_BIN_WIN}\""
    "KELVARIN_SOURCE_DIR=L\"${KELVARIN_SOURCE_WIN}\"")
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  set(labels ${T_LABEL})
  if(T_WINDOW)
    list(APPEND labels window)
  endif()
  kelvarin_test_timeouts(runner_timeout ctest_timeout "${T_TIMEOUT}")
  set_tests_properties(${T_NAME} PROPERTIES LABELS "${labels}" TIMEOUT ${ctest_timeout}
    ENVIRONMENT "KELVARIN_BIN=${KELVARIN_BIN};KELVARIN_TEST_TIMEOUT=${runner_timeout}")
  # Tests load sqlite3.dll and our libraries from the deliverable folder.
  add_dependencies(${T_NAME} sqlite3)
endfunction()

# kelvarin_german_test(TEST program [ARGS ...] LABELS ... [TIMEOUT s] [ENVIRONMENT ...])
# Runs a test program again as `<program>_german`, in the German locale Wine
# takes from LC_ALL. Wine keeps the user locale's settings in the prefix's
# registry, rewritten by every process that starts there, so the German runs
# share a prefix of their own: in the build's main prefix they would change
# the date formats of the tests starting beside them.
function(kelvarin_german_test)
  cmake_parse_arguments(G "" "TEST;TIMEOUT" "ARGS;LABELS;ENVIRONMENT" ${ARGN})
  set(name ${G_TEST}_german)
  add_test(NAME ${name}
    COMMAND "${CMAKE_SOURCE_DIR}/scripts/wine-run.sh" --prefix "${CMAKE_BINARY_DIR}/wineprefix-german"
      --path "${KELVARIN_BIN}" "$<TARGET_FILE:${G_TEST}>" ${G_ARGS})
  kelvarin_test_timeouts(runner_timeout ctest_timeout "${G_TIMEOUT}")
  set(environment "KELVARIN_BIN=${KELVARIN_BIN}" "KELVARIN_TEST_TIMEOUT=${runner_timeout}" "LC_ALL=de_DE.UTF-8"
    ${G_ENVIRONMENT})
  set_tests_properties(${name} PROPERTIES LABELS "${G_LABELS}" TIMEOUT ${ctest_timeout}
    ENVIRONMENT "${environment}")
endfunction()
