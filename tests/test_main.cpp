// GoogleTest's own main, but where a tool that the test needs is missing: then the test skips
// (exit 77, which CTest reports as skipped), saying why, as its needs hand it over in
// BOAST_TEST_MISSING (tests/TestTools.cmake).
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (const char* missing = std::getenv("BOAST_TEST_MISSING")) {
        std::cout << "SKIPPED: " << missing << '\n';
        return 77;
    }
    return RUN_ALL_TESTS();
}
