# Installs the build into a fresh prefix, copies the prefix elsewhere and
# removes the original, then builds and runs a small project against the
# copied kit (tests/install/consumer): it must find the package, link the host
# and load and drive the kit's driver. With the tools, the copied kdx-sim
# draws, records a trace through the kit's recorder and replays it with the
# kit's driver. Every run is watched by the dynamic loader's log
# (LD_DEBUG=files): every library the kit loads must come from the copy, and
# none from the build tree or the original prefix, which proves that every
# installed piece finds the others relative to itself.
#   cmake -DBUILD_DIR=... -DWORK_DIR=... -DCONSUMER_SOURCE=... -DGENERATOR=...
#         -DCXX=... -DCXX_FLAGS=... -DWITH_TOOLS=ON|OFF -P install_kit.cmake
file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)
# The copy lives outside the build tree, so that a path under the build tree
# in the loader's log can only be a piece that did not find its neighbours.
string(RANDOM LENGTH 12 suffix)
set(temporary "$ENV{TMPDIR}")
if(NOT temporary)
  set(temporary /tmp)
endif()
set(outside ${temporary}/kdx-kit-${suffix})
set(kit ${outside}/kit)
file(MAKE_DIRECTORY ${outside})

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    file(REMOVE_RECURSE ${outside})
    message(FATAL_ERROR "${what} failed (${status}):\n${out}\n${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
  set(err "${err}" PARENT_SCOPE)
endfunction()

function(fail message)
  file(REMOVE_RECURSE ${outside})
  message(FATAL_ERROR "${message}")
endfunction()

# The libraries the loader's log shows loaded must all come from the copy.
function(check_loaded what log)
  foreach(foreign IN ITEMS ${BUILD_DIR}/ ${prefix}/)
    string(FIND "${log}" "file=${foreign}" at)
    if(NOT at EQUAL -1)
      string(SUBSTRING "${log}" ${at} 200 line)
      fail("${what} loaded a library from outside the copied kit: ${line}")
    endif()
  endforeach()
endfunction()

run("cmake --install" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

set(expected lib/libkdxdisp.so lib/libkdxtrace.so lib/libkdx_platform.so lib/libkdx_host.a include/kdx/host/host.h
             include/kdx/platform.h include/kdx/platform_control.h lib/cmake/kdx/kdxConfig.cmake
             lib/cmake/kdx/kdxConfigVersion.cmake lib/cmake/kdx/kdxTargets.cmake)
if(WITH_TOOLS)
  list(APPEND expected bin/kdx-sim share/man/man1/kdx-sim.1)
endif()
foreach(file IN LISTS expected)
  if(NOT EXISTS ${prefix}/${file})
    fail("the kit lacks ${file}")
  endif()
endforeach()

# The kit moved: copied elsewhere, the installed prefix gone.
run("copying the kit" cp -a ${prefix} ${kit})
file(REMOVE_RECURSE ${prefix})

run("configuring the consumer" ${CMAKE_COMMAND} -G ${GENERATOR} -S ${CONSUMER_SOURCE} -B ${outside}/consumer
    -DCMAKE_PREFIX_PATH=${kit} -DCMAKE_CXX_COMPILER=${CXX} "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}")
run("building the consumer" ${CMAKE_COMMAND} --build ${outside}/consumer)
# The consumer exits 0 only when the panel holds exactly what it drew.
run("running the consumer" ${CMAKE_COMMAND} -E env --unset=KDX_DRIVER --unset=LD_LIBRARY_PATH LD_DEBUG=files
    ${outside}/consumer/consumer)
message(STATUS "consumer: ${out}")
if(NOT out MATCHES "driver ${kit}/lib/libkdxdisp.so\n")
  fail("the consumer did not load the kit's driver:\n${out}")
endif()
check_loaded("the consumer" "${err}")

if(WITH_TOOLS)
  set(sim ${CMAKE_COMMAND} -E env --unset=KDX_DRIVER --unset=LD_LIBRARY_PATH LD_DEBUG=files ${kit}/bin/kdx-sim)
  file(WRITE ${outside}/scene.kdx "brush red solid #ff0000\nclip all rect 0 0 320 240\npaint screen clip=all brush=red\n"
             "expect-pixel screen 5 5 0xF800\nsnapshot screen panel.png\n")
  # Drawing, with the kit's driver.
  run("the kit's kdx-sim" ${sim} -o ${outside}/sim ${outside}/scene.kdx)
  if(NOT EXISTS ${outside}/sim/panel.png OR NOT err MATCHES "file=${kit}/lib/libkdxdisp.so ")
    fail("the kit's kdx-sim did not draw with the kit's driver:\n${err}")
  endif()
  check_loaded("kdx-sim" "${err}")
  # Recording, through the kit's recorder and driver.
  run("the kit's kdx-sim --record" ${sim} -o ${outside}/sim --record ${outside}/scene.trace ${outside}/scene.kdx)
  if(NOT EXISTS ${outside}/scene.trace OR NOT err MATCHES "file=${kit}/lib/libkdxtrace.so "
     OR NOT err MATCHES "file=${kit}/lib/libkdxdisp.so ")
    fail("the kit's kdx-sim did not record through the kit's recorder and driver:\n${err}")
  endif()
  check_loaded("kdx-sim --record" "${err}")
  # Replaying, compared with the kit's driver.
  run("the kit's kdx-sim --replay" ${sim} -o ${outside}/replay --replay ${outside}/scene.trace --compare)
  if(NOT out MATCHES "screen hashes match" OR NOT err MATCHES "file=${kit}/lib/libkdxdisp.so ")
    fail("the kit's kdx-sim did not replay with the kit's driver:\n${out}\n${err}")
  endif()
  check_loaded("kdx-sim --replay" "${err}")
endif()
file(REMOVE_RECURSE ${outside})
