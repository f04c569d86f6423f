#ifndef BOAST_TESTS_LINES_H
#define BOAST_TESTS_LINES_H

// The lines of a text, as the tests read what a program or a tool wrote.
#include <sstream>
#include <string>
#include <vector>

namespace boast_test {

// The lines of `text`, each without its '\n'.
inline std::vector<std::string> split_lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

} // namespace boast_test

#endif
