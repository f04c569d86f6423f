# The names under which MinGW-w64's C++ compiler for x86_64 is shipped, in the order they are
# looked for: Debian names it by thread model (-posix, -win32), most other distributions by the
# plain name. The program starts no threads, so either model serves. The toolchain file and the
# tests both look for these, and say the same where none is found.
set(BOAST_MINGW_CXX_NAMES
  x86_64-w64-mingw32-g++-posix x86_64-w64-mingw32-g++ x86_64-w64-mingw32-g++-win32)
set(BOAST_MINGW_MISSING "No MinGW-w64 C++ compiler for x86_64 (x86_64-w64-mingw32-g++) was \
found (Fedora: mingw64-gcc-c++, and on Debian CONTRIBUTING.md's install command installs it)")
