#include "expected_script.h"

#include <array>
#include <stdexcept>
#include <utility>
#include <vector>

#include <iconv.h>

namespace boast_test {
namespace {

struct Stage {
    int lines;         // how many lines the stage lasts; 0 for the last, which never ends
    std::size_t bytes; // length of the text in code page 852: one byte per letter
    const char* utf8;
};

// The texts as given, "fortnie essie" on line 121 included: it is no typo to mend.
const std::array<Stage, 6> kStages{{
    {10, 23, "mam free fortnite esse!"},
    {20, 30, "mam dużo free fortnite essy!!!"},
    {20, 51, "mam przesadnie za dużo free fortnite essy!!!1`11!!1"},
    {70, 78, "mam przesadnie za dużo i o dużo za dużo free fortnite essy!!!~@!@!@!!!!!W!Q!!Q"},
    {1, 80, "dobra już mi się nie chce więcej pisać o free fortnie essie. więc napisze tylko:"},
    {0, 22, "mam free fortnite esse"},
}};

} // namespace

std::string to_cp852(const std::string& utf8)
{
    iconv_t converter = iconv_open("CP852", "UTF-8");
    // iconv's own sign of failure is the handle (iconv_t)-1.
    if (converter == reinterpret_cast<iconv_t>(-1)) { // NOLINT(performance-no-int-to-ptr)
        throw std::runtime_error("iconv cannot convert UTF-8 to CP852 on this machine");
    }
    std::string input = utf8;
    std::string output(input.size(), '\0'); // never longer: CP852 is one byte a character
    char* in = input.data();
    std::size_t in_left = input.size();
    char* out = output.data();
    std::size_t out_left = output.size();
    const std::size_t result = iconv(converter, &in, &in_left, &out, &out_left);
    iconv_close(converter);
    if (result == static_cast<std::size_t>(-1) || in_left != 0) {
        throw std::runtime_error("iconv failed on: " + utf8);
    }
    output.resize(output.size() - out_left);
    return output;
}

namespace {

std::vector<std::string> encode_stages()
{
    std::vector<std::string> texts;
    for (const Stage& stage : kStages) {
        std::string text = to_cp852(stage.utf8);
        if (text.size() != stage.bytes) {
            throw std::logic_error("expected text has the wrong length: " +
                                   std::string(stage.utf8));
        }
        texts.push_back(std::move(text));
    }
    return texts;
}

} // namespace

std::vector<ExpectedStage> expected_stages()
{
    std::vector<ExpectedStage> stages;
    int first = 1;
    for (const Stage& stage : kStages) {
        stages.push_back({first, stage.lines == 0 ? 0 : first + stage.lines - 1, stage.utf8});
        first += stage.lines;
    }
    return stages;
}

const std::string& expected_line(int number)
{
    static const std::vector<std::string> texts = encode_stages();
    int last_of_stage = 0;
    std::size_t stage = 0;
    for (; kStages[stage].lines != 0; ++stage) {
        last_of_stage += kStages[stage].lines;
        if (number <= last_of_stage) {
            break;
        }
    }
    return texts[stage];
}

std::string expected_output(int count)
{
    std::string output;
    for (int number = 1; number <= count; ++number) {
        output += expected_line(number);
        output += '\n';
    }
    return output;
}

} // namespace boast_test
