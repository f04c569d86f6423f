/*
 * Makes a uniquely named directory that lasts as long as its TempDir, and reads whole files into
 * strings.
 */
#include "test_folder.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace boast_test {

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "boast-test-XXXXXX").string();
    // Overwrites the X's in place, so `pattern` names the real folder only after success.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::system_error(errno, std::generic_category(), "mkdtemp");
    }
    path_ = pattern;
}

TempDir::~TempDir()
{
    // With an error code, a failed removal does not throw out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path);
    }
    std::ostringstream content;
    // An empty file sets failbit on `content`, yet still yields "".
    content << in.rdbuf();
    return content.str();
}

} // namespace boast_test
