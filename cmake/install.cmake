# The kit cmake --install puts in a prefix, for projects that load and drive
# the driver from their own build (an application's tests, a second driver):
#   lib/libkdxdisp.so          the driver
#   lib/libkdxtrace.so         the recording driver (finds the driver beside itself)
#   lib/libkdx_platform.so     the core services and their control API
#   lib/libkdx_host.a          the simulated graphics subsystem
#   include/kdx/               their headers ("host/host.h", "platform_control.h", ...)
#   bin/kdx-sim, share/man/man1/kdx-sim.1   the panel simulator (when the tools are built)
#   lib/cmake/kdx/             the package: find_package(kdx) gives kdx::driver,
#                              kdx::platform, kdx::host and kdx::kdx-sim
# Every installed piece finds the others relative to itself: the host and
# kdx-sim look for libkdxdisp.so and libkdxtrace.so beside the platform
# library in use (found through their run path, $ORIGIN), and the recorder
# loads the libkdxdisp.so beside itself unless its registry names another.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(KDX_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/kdx)
set(KDX_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/kdx)

set_target_properties(kdxdisp PROPERTIES EXPORT_NAME driver INSTALL_RPATH "$ORIGIN")
set_target_properties(kdx_platform PROPERTIES EXPORT_NAME platform)
set_target_properties(kdx_host PROPERTIES EXPORT_NAME host)
target_include_directories(kdx_platform INTERFACE $<INSTALL_INTERFACE:${KDX_INSTALL_INCLUDEDIR}>)
target_include_directories(kdx_host INTERFACE $<INSTALL_INTERFACE:${KDX_INSTALL_INCLUDEDIR}>)

install(TARGETS kdxdisp kdx_platform kdx_host EXPORT kdxTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
set_target_properties(kdxtrace PROPERTIES INSTALL_RPATH "$ORIGIN")
install(TARGETS kdxtrace LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
file(GLOB KDX_PLATFORM_HEADERS ${CMAKE_SOURCE_DIR}/platform/include/*.h ${CMAKE_SOURCE_DIR}/platform/host/include/*.h)
install(FILES ${KDX_PLATFORM_HEADERS} DESTINATION ${KDX_INSTALL_INCLUDEDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/host/ DESTINATION ${KDX_INSTALL_INCLUDEDIR}/host FILES_MATCHING PATTERN "*.h")

if(TARGET kdx-sim)
  set_target_properties(kdx-sim PROPERTIES INSTALL_RPATH "$ORIGIN/../${CMAKE_INSTALL_LIBDIR}")
  install(TARGETS kdx-sim EXPORT kdxTargets RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${CMAKE_SOURCE_DIR}/tools/kdx-sim/kdx-sim.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

install(EXPORT kdxTargets NAMESPACE kdx:: DESTINATION ${KDX_INSTALL_CMAKEDIR})
configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/kdxConfig.cmake.in ${CMAKE_BINARY_DIR}/kdxConfig.cmake
                              INSTALL_DESTINATION ${KDX_INSTALL_CMAKEDIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/kdxConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/kdxConfig.cmake ${CMAKE_BINARY_DIR}/kdxConfigVersion.cmake
        DESTINATION ${KDX_INSTALL_CMAKEDIR})
