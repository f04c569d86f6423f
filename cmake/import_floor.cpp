// The import floor: a program linked as boast is, that writes a line to std::cout and pauses
// with Sleep, as boast does. A Windows program imports from its DLLs what its runtime needs,
// which differs from one MinGW-w64 to the next; the package target lets boast.exe import
// nothing that this does not (cmake/package.py), so that a call it was never meant to make, to
// the console's code page say, keeps it out of a package.
#include <iostream>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include "posix_sleep.h"
#endif

int main()
{
    std::cout << "a line" << '\n' << std::flush;
    Sleep(1000);
}
