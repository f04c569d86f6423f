# Compiler warnings for the project's own targets. They are warnings here; CI turns them into
# errors (CXXFLAGS=-Werror), so that a new compiler's new warning does not break a user's build.
add_library(boast_warnings INTERFACE)
if(MSVC)
  target_compile_options(boast_warnings INTERFACE /W4 /permissive-)
else()
  target_compile_options(boast_warnings INTERFACE
    -Wall -Wextra -Wpedantic
    -Wconversion -Wsign-conversion -Wshadow -Wold-style-cast -Wcast-qual
    -Wformat=2 -Wundef -Wnon-virtual-dtor -Woverloaded-virtual)
endif()
