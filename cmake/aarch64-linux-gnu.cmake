# Cross build for 64-bit ARM Linux (the phones' and boards' processor) against the arm64 libraries
# unpacked into OFFROAD_SYSROOT (tools/arm64_sysroot.sh makes one). Tests and build-time programs
# run under qemu's user-mode emulator.
#
# The compiler is clang with an arm64 target, linking with the arm64 binutils: Debian's
# g++-aarch64-linux-gnu cannot be installed beside g++-multilib (each removes the other), while
# clang needs no package of its own per target. The C++ library and the start files are the
# sysroot's own arm64 GCC ones, the same as the cross g++ would use.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET aarch64-linux-gnu)
set(CMAKE_CXX_COMPILER_TARGET aarch64-linux-gnu)

if(NOT OFFROAD_SYSROOT)
  set(OFFROAD_SYSROOT "$ENV{OFFROAD_SYSROOT}")
endif()
if(NOT OFFROAD_SYSROOT OR NOT EXISTS "${OFFROAD_SYSROOT}/usr/include")
  message(FATAL_ERROR "OFFROAD_SYSROOT must name a folder made by tools/arm64_sysroot.sh")
endif()
# Checks CMake compiles in scratch projects need the same sysroot.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES OFFROAD_SYSROOT)
set(CMAKE_SYSROOT "${OFFROAD_SYSROOT}")
set(CMAKE_FIND_ROOT_PATH "${OFFROAD_SYSROOT}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config reads the sysroot's .pc files and prefixes the paths they name.
set(ENV{PKG_CONFIG_DIR} "")
set(ENV{PKG_CONFIG_LIBDIR} "${OFFROAD_SYSROOT}/usr/lib/aarch64-linux-gnu/pkgconfig:${OFFROAD_SYSROOT}/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "${OFFROAD_SYSROOT}")

# -L makes the emulator load the sysroot's dynamic loader and libraries.
find_program(OFFROAD_QEMU qemu-aarch64-static qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR "${OFFROAD_QEMU};-L;${OFFROAD_SYSROOT}")
