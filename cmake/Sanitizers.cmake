# -DBOAST_SANITIZE=ON builds everything of ours with AddressSanitizer and
# UndefinedBehaviorSanitizer (GCC or Clang). Any report ends the process that made it with a
# failure, so a test that runs the program cannot pass over one.
option(BOAST_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(BOAST_SANITIZE)
  if(MSVC)
    message(FATAL_ERROR "BOAST_SANITIZE is for GCC and Clang")
  endif()
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
