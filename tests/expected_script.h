#ifndef BOAST_TESTS_EXPECTED_SCRIPT_H
#define BOAST_TESTS_EXPECTED_SCRIPT_H

// What the program must write, built independently of its source: the texts are held here as
// UTF-8, as a person would type them, and encoded to code page 852 by the C library's iconv.
#include <string>

namespace boast_test {

// The bytes of line `number` (from 1) in code page 852, without the line end.
const std::string& expected_line(int number);
// Lines 1 to `count`, each ended by '\n', as the program writes them on POSIX.
std::string expected_output(int count);

} // namespace boast_test

#endif
