// Commits the fault that its argument names, heap-buffer-overflow or signed-overflow, for the
// sanitizers to stop with their report (sanitizer_test.cpp). It is built only where they are on,
// so no fault of it runs unsanitized unless the sanitizers have been lost, and then it says so and
// exits 0. Any other argument exits 2.
#include <climits>
#include <cstdio>
#include <string_view>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 2) {
        return 2;
    }
    const std::string_view fault = argv[1];
    // Each operand is volatile, so that the compiler can neither see the fault coming nor take
    // it out.
    if (fault == "heap-buffer-overflow") {
        volatile std::size_t size = 8;
        std::vector<char> bytes(size);
        const volatile char past_the_end = bytes[size];
        static_cast<void>(past_the_end);
    } else if (fault == "signed-overflow") {
        volatile int largest = INT_MAX;
        const volatile int sum = largest + 1;
        static_cast<void>(sum);
    } else {
        return 2;
    }
    static_cast<void>(std::fputs("the fault passed unnoticed\n", stderr));
    return 0;
}
