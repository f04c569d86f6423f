# boast_options: what every target of ours compiles and links with. Each links it PRIVATE.
# - C++17, standard only, with no compiler's dialect: the same sources must build with MSVC too.
# - Compiler warnings. They are warnings here, so that a new compiler's new warning does not
#   break a user's build; CI makes them errors, with CXXFLAGS=-Werror, in every tree it builds.
# - With -DBOAST_SANITIZE=ON (GCC or Clang), AddressSanitizer and UndefinedBehaviorSanitizer,
#   any report ending its process with a failure, which no test that runs the program passes.
set(CMAKE_CXX_EXTENSIONS OFF)
add_library(boast_options INTERFACE)
target_compile_features(boast_options INTERFACE cxx_std_17)
if(MSVC)
  target_compile_options(boast_options INTERFACE /W4 /permissive-)
else()
  target_compile_options(boast_options INTERFACE -Wall -Wextra -Wpedantic -Wconversion
    -Wsign-conversion -Wshadow -Wold-style-cast -Wcast-qual -Wformat=2 -Wundef -Wnon-virtual-dtor
    -Woverloaded-virtual)
endif()

option(BOAST_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(BOAST_SANITIZE)
  if(MSVC)
    message(FATAL_ERROR "BOAST_SANITIZE is for GCC and Clang")
  endif()
  target_compile_options(boast_options INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(boast_options INTERFACE -fsanitize=address,undefined)
endif()
