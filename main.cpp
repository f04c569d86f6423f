// boast: writes its six-stage script to standard output, one line and then a pause of one
// second, until it is ended from outside.
//
// The texts are the program's own, kept byte for byte as they were given, "fortnie essie" on
// line 121 included: that is no typo to mend. They are code page 852 bytes, written as escapes so
// that no source encoding or run-time conversion can alter them: z with dot above is \xBE, e with
// ogonek \xA9, c with acute \x86. A hex escape takes every hex digit after it, so each escape
// ends its literal.
#include <iostream>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <csignal>

#include "posix_sleep.h"
#endif

int main()
{
#ifndef _WIN32
    // A reader that has gone must make the write fail, as it does on Windows, and not end the
    // process. Setting SIG_IGN for a valid signal cannot fail, so the result is not needed.
    static_cast<void>(std::signal(SIGPIPE, SIG_IGN));
#endif

    int line = 1;
    for (;;) {
        const char* text = nullptr;
        if (line <= 10) {
            text = "mam free fortnite esse!";
        } else if (line <= 30) {
            text = "mam du\xBE"
                   "o free fortnite essy!!!";
        } else if (line <= 50) {
            text = "mam przesadnie za du\xBE"
                   "o free fortnite essy!!!1`11!!1";
        } else if (line <= 120) {
            text = "mam przesadnie za du\xBE"
                   "o i o du\xBE"
                   "o za du\xBE"
                   "o free fortnite essy!!!~@!@!@!!!!!W!Q!!Q";
        } else if (line == 121) {
            text = "dobra ju\xBE"
                   " mi si\xA9"
                   " nie chce wi\xA9"
                   "cej pisa\x86"
                   " o free fortnie essie. wi\xA9"
                   "c napisze tylko:";
        } else {
            text = "mam free fortnite esse";
        }

        // Every line is flushed at once, so a console, file or pipe has it before the pause.
        // Once a write fails, std::cout stays failed: later lines are dropped, the loop goes on.
        std::cout << text << '\n' << std::flush;

        // The last stage never ends, so the counter stops at its first line rather than
        // counting on towards signed overflow and, wrapped, back into the first stage.
        if (line < 122) {
            ++line;
        }
        Sleep(1000);
    }
}
