# Cross build for the device's architecture: 32-bit ARM, ARM EABI, ARMv5TE,
# with Debian's cross compiler (g++-arm-linux-gnueabi). Test programs run
# under qemu-user with the cross sysroot Debian installs beside the compiler.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)

set(KDX_ARM_TRIPLE arm-linux-gnueabi)
set(CMAKE_C_COMPILER ${KDX_ARM_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${KDX_ARM_TRIPLE}-g++)
# -Wcast-align=strict: a cast to a more strictly aligned type may make an
# unaligned load or store, which ARMv5 does not do (the word comes back
# rotated); such casts are refused where warnings are errors.
set(CMAKE_C_FLAGS_INIT "-march=armv5te -marm -Wcast-align=strict")
set(CMAKE_CXX_FLAGS_INIT "-march=armv5te -marm -Wcast-align=strict")

set(KDX_ARM_SYSROOT /usr/${KDX_ARM_TRIPLE})
set(CMAKE_FIND_ROOT_PATH ${KDX_ARM_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Every program the build or the tests run (test discovery included) goes
# through the emulator.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm -L ${KDX_ARM_SYSROOT})
