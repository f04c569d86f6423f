#ifndef BOAST_TESTS_TEST_FOLDER_H
#define BOAST_TESTS_TEST_FOLDER_H

// The files of a test: a folder of its own, and reading what the program left in one.
#include <string>

namespace boast_test {

// A fresh folder that is removed with everything in it.
class TempDir {
public:
    TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir();
    [[nodiscard]] std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

std::string read_file(const std::string& path);

} // namespace boast_test

#endif
