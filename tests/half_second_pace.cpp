// A wrong boast.exe, for the Wine test to fail: the program's first line, written as the program
// writes it (std::cout, through the C runtime's text mode), but every half second.
#include <iostream>

#include <windows.h>

int main()
{
    for (;;) {
        std::cout << "mam free fortnite esse!" << '\n' << std::flush;
        Sleep(500);
    }
}
