# A phone's CPU: Debian's cross compiler for arm64, the arm64 libraries that
# multiarch installs beside the host's, and qemu-user to run what it builds.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
# No -L /usr/aarch64-linux-gnu: that loader is the cross toolchain's glibc, and
# with multiarch's newer libc.so.6 a program hangs before main. qemu takes
# /lib/ld-linux-aarch64.so.1, multiarch's own, which matches.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64)
# pkg-config (FindCURL, FindOpenSSL) reads the arm64 files alone.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)
