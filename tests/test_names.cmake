# Checks the names CTest knows the tests by, so that `ctest -R` can pick any
# of them: every name is one word of letters, digits, '_', '.' and '/', and
# every case of a parameterised suite has a name of its own rather than its
# index (a suite without a name generator gives "Suite.Test/0", and printing
# its parameter would give the bytes of the object).
#   cmake -DBUILD_DIR=<build> -DCTEST=<ctest> -P test_names.cmake
execute_process(COMMAND ${CTEST} -N --test-dir ${BUILD_DIR}
                OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "ctest -N failed in ${BUILD_DIR}")
endif()

string(REPLACE "\n" ";" lines "${listing}")
set(count 0)
set(bad "")
foreach(line IN LISTS lines)
  if(NOT line MATCHES "^ *Test +#[0-9]+: (.*)$")
    continue()
  endif()
  set(name "${CMAKE_MATCH_1}")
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
message(STATUS "${count} test names checked")
