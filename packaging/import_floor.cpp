// The import floor: a program linked as boast is that writes a line to std::cout and calls Sleep.
// What a Windows program imports for its runtime differs from one MinGW-w64 to the next; the
// package target lets boast.exe import nothing that this does not (packaging/package.py), so that a
// call that it was never meant to make, to the console's code page say, keeps it out.
#include <iostream>

#ifdef _WIN32
#include <windows.h>
#else
#include "posix_sleep.h"
#endif

int main()
{
    std::cout << "a line" << '\n' << std::flush;
    Sleep(1000);
}
