#ifndef BOAST_TESTS_EXPECTED_SCRIPT_H
#define BOAST_TESTS_EXPECTED_SCRIPT_H

// What the program must write, built independently of its source: the texts are held here as
// UTF-8, as a person would type them, and encoded to code page 852 by the C library's iconv.
#include <string>
#include <vector>

namespace boast_test {

// A stage of the script: its first and last line (0 for the last stage, which never ends) and
// its text as UTF-8.
struct ExpectedStage {
    int first;
    int last;
    std::string utf8;
};
std::vector<ExpectedStage> expected_stages();
// A text in code page 852, by the C library's iconv.
std::string to_cp852(const std::string& utf8);

// The bytes of line `number` (from 1) in code page 852, without the line end.
const std::string& expected_line(int number);
// Lines 1 to `count`, each ended by '\n', as the program writes them on POSIX.
std::string expected_output(int count);

} // namespace boast_test

#endif
