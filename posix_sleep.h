#ifndef BOAST_POSIX_SLEEP_H
#define BOAST_POSIX_SLEEP_H

// The pause that KERNEL32's Sleep gives the program on Windows, for the platforms without it.
// Blocks the calling thread for the given number of milliseconds. A signal whose handler
// interrupts the pause does not cut it short: the time that is left is slept.
void Sleep(unsigned long milliseconds);

#endif
