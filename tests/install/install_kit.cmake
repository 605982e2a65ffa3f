# Installs the build into a fresh prefix and builds and runs a small project
# against the installed kit (tests/install/consumer): it must find the
# package, link the host and load and drive the installed driver. Also checks
# that the installed kdx-sim draws with the installed driver.
#   cmake -DBUILD_DIR=... -DWORK_DIR=... -DCONSUMER_SOURCE=... -DGENERATOR=...
#         -DCXX=... -DCXX_FLAGS=... -DWITH_TOOLS=ON|OFF -P install_kit.cmake
file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${what} failed (${status}):\n${out}\n${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

run("cmake --install" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

set(expected lib/libkdxdisp.so lib/libkdx_platform.so lib/libkdx_host.a include/kdx/host/host.h
             include/kdx/platform.h include/kdx/platform_control.h lib/cmake/kdx/kdxConfig.cmake
             lib/cmake/kdx/kdxConfigVersion.cmake lib/cmake/kdx/kdxTargets.cmake)
if(WITH_TOOLS)
  list(APPEND expected bin/kdx-sim share/man/man1/kdx-sim.1)
endif()
foreach(file IN LISTS expected)
  if(NOT EXISTS ${prefix}/${file})
    message(FATAL_ERROR "the kit lacks ${file}")
  endif()
endforeach()

run("configuring the consumer" ${CMAKE_COMMAND} -G ${GENERATOR} -S ${CONSUMER_SOURCE} -B ${WORK_DIR}/consumer
    -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_CXX_COMPILER=${CXX} "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}")
run("building the consumer" ${CMAKE_COMMAND} --build ${WORK_DIR}/consumer)
# The consumer exits 0 only when the panel holds exactly what it drew.
run("running the consumer" ${CMAKE_COMMAND} -E env --unset=KDX_DRIVER ${WORK_DIR}/consumer/consumer)
message(STATUS "consumer: ${out}")
if(NOT out MATCHES "driver ${prefix}/lib/libkdxdisp.so\n")
  message(FATAL_ERROR "the consumer did not load the installed driver:\n${out}")
endif()

if(WITH_TOOLS)
  # The installed kdx-sim draws with the installed driver (the loader's
  # log names the files it loads).
  file(WRITE ${WORK_DIR}/scene.kdx "brush red solid #ff0000\nclip all rect 0 0 320 240\npaint screen clip=all brush=red\n"
             "expect-pixel screen 5 5 0xF800\nsnapshot screen panel.png\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=KDX_DRIVER LD_DEBUG=files
                  ${prefix}/bin/kdx-sim -o ${WORK_DIR}/sim ${WORK_DIR}/scene.kdx
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0 OR NOT EXISTS ${WORK_DIR}/sim/panel.png)
    message(FATAL_ERROR "the installed kdx-sim failed (${status}):\n${out}\n${err}")
  endif()
  if(NOT err MATCHES "file=${prefix}/lib/libkdxdisp.so ")
    message(FATAL_ERROR "the installed kdx-sim did not load the installed driver")
  endif()
endif()
