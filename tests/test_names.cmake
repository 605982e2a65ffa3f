# Checks the names CTest knows the tests by, so that `ctest -R` can pick any
# of them: every name is one word of letters, digits, '_', '.' and '/', and
# every case of a parameterised suite has a name of its own rather than its
# index (a suite without a name generator gives "Suite.Test/0", and printing
# its parameter would give the bytes of the object). And that CTest knows
# every test the test programs' sources define (SOURCES_FILE lists them, one
# a line): a source left out of its program, or cases of a program that
# were never found, would otherwise just not run. A test that does not apply
# to a build says so with GTEST_SKIP rather than be compiled out.
#   cmake -DBUILD_DIR=<build> -DCTEST=<ctest> [-DSOURCES_FILE=<file>] -P test_names.cmake
execute_process(COMMAND ${CTEST} -N --test-dir ${BUILD_DIR}
                OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "ctest -N failed in ${BUILD_DIR}")
endif()

string(REPLACE "\n" ";" lines "${listing}")
set(count 0)
set(bad "")
set(known "\n")
foreach(line IN LISTS lines)
  if(NOT line MATCHES "^ *Test +#[0-9]+: (.*)$")
    continue()
  endif()
  set(name "${CMAKE_MATCH_1}")
  string(APPEND known "${name}\n")
  math(EXPR count "${count} + 1")
  if(NOT name MATCHES "^[A-Za-z0-9_./-]+$")
    string(APPEND bad "\n  not one word: ${name}")
  elseif(name MATCHES "/[0-9]+$")
    string(APPEND bad "\n  numbered case: ${name}")
  endif()
endforeach()

if(count EQUAL 0)
  message(FATAL_ERROR "no tests listed in ${BUILD_DIR}")
endif()
if(bad)
  message(FATAL_ERROR "test names that ctest -R cannot pick:${bad}")
endif()

set(defined 0)
set(missing "")
if(DEFINED SOURCES_FILE)
  file(STRINGS ${SOURCES_FILE} sources)
  foreach(source IN LISTS sources)
    file(STRINGS ${source} tests REGEX "^[ \t]*TEST(_F|_P)?\\(")
    foreach(test IN LISTS tests)
      if(NOT test MATCHES "^[ \t]*TEST(_F|_P)?\\(([A-Za-z0-9_]+), *([A-Za-z0-9_]+)\\)")
        continue()
      endif()
      math(EXPR defined "${defined} + 1")
      # A parameterised test is listed as Instantiation/Suite.Name/Case.
      if(CMAKE_MATCH_1 STREQUAL "_P")
        string(FIND "${known}" "/${CMAKE_MATCH_2}.${CMAKE_MATCH_3}/" at)
      else()
        string(FIND "${known}" "\n${CMAKE_MATCH_2}.${CMAKE_MATCH_3}\n" at)
      endif()
      if(at EQUAL -1)
        string(APPEND missing "\n  ${CMAKE_MATCH_2}.${CMAKE_MATCH_3} (${source})")
      endif()
    endforeach()
  endforeach()
endif()
if(missing)
  message(FATAL_ERROR "tests the sources define that CTest does not list:${missing}")
endif()
message(STATUS "${count} test names checked; the ${defined} tests the sources define are among them")
