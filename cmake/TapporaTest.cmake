# tappora_add_test(<name> SOURCES <files...> [LABELS unit|x11 ...] [ENV VAR=value ...] [LIBS ...])
# Builds a Qt Test executable linked with the product libraries and registers it with CTest.
# Tests run on the offscreen Qt platform unless labelled x11, which run against the X server
# that the test runner starts (its DISPLAY is inherited).
function(tappora_add_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LABELS;ENV;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE tappora_app tappora_test_support tappora_warnings Qt6::Test ${T_LIBS})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  add_test(NAME ${name} COMMAND ${name})
  if(NOT T_LABELS)
    set(T_LABELS unit)
  endif()
  # The built executable (for multi-process tests) and the folder that holds the built asset tree.
  target_compile_definitions(${name} PRIVATE
    TAPPORA_TEST_EXE="$<TARGET_FILE:tappora>" TAPPORA_TEST_APP_DIR="${CMAKE_BINARY_DIR}")
  add_dependencies(${name} tappora tappora_assets)
  set(env "")
  if(NOT "x11" IN_LIST T_LABELS)
    list(APPEND env "QT_QPA_PLATFORM=offscreen")
  endif()
  list(APPEND env ${T_ENV})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}" ENVIRONMENT "${env}" TIMEOUT ${T_TIMEOUT})
endfunction()
