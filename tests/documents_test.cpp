// What the documents tell of the program, held to the expected script: the man page's tables of
// the stages and of the Polish letters' bytes, as man shows them, and the commands that the
// README and the man page give to show the texts in UTF-8, run as written.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "child_process.h"
#include "expected_script.h"
#include "found_tools.h"
#include "lines.h"
#include "test_folder.h"

namespace boast_test {
namespace {

const std::string kSources = found::kSourceDir;

// What the command writes to standard output, run by bash in `folder` with `env`; it must end
// within a minute and succeed.
std::string output_of(const std::string& command, const std::string& folder,
                      std::vector<std::string> env = {})
{
    Launch launch;
    launch.args = {"-c", R"(cd "$1" && eval "$2")", "-", folder, command};
    launch.extra_env = std::move(env);
    launch.own_group = true;
    return output_of("/bin/bash", launch);
}

std::string man_page()
{
    return output_of("\"$MAN\" -l boast.1", kSources,
                     {"MAN=" + found::tool("BOAST_MAN"), "LC_ALL=C.UTF-8", "MANWIDTH=1000"});
}

// The code point of a letter of two bytes of UTF-8, as U+HHHH; "" for any other.
std::string code_point(const std::string& letter)
{
    if (letter.size() != 2) {
        return "";
    }
    const auto byte = [&](std::size_t i) {
        return static_cast<unsigned>(letter[i]) & 0xFFU;
    };
    std::array<char, 8> text{};
    static_cast<void>(std::snprintf(text.data(), text.size(), "U+%04X",
                                    ((byte(0) & 0x1FU) << 6U) | (byte(1) & 0x3FU)));
    return text.data();
}

TEST(ManPage, StatesTheScriptAndItsBytes)
{
    static const std::regex stage(R"(^\s+lines? (\d+)(?:–(\d+)| (on))?\s\s+(\S.*?)\s*$)");
    static const std::regex letter(R"(^\s+(\S+)\s+(U\+[0-9A-F]{4})\s+0x([0-9A-F]{2})\s*$)");
    std::vector<ExpectedStage> stages;
    std::set<std::string> letters;
    for (const std::string& line : split_lines(man_page())) {
        std::smatch match;
        if (std::regex_match(line, match, stage)) {
            const int first = std::stoi(match[1]);
            const int last = match[3].matched ? 0 : match[2].matched ? std::stoi(match[2]) : first;
            stages.push_back({first, last, match[4]});
        } else if (std::regex_match(line, match, letter)) {
            letters.insert(match[1]);
            EXPECT_EQ(code_point(match[1]), match[2]) << line;
            const std::string byte = to_cp852(match[1]);
            EXPECT_EQ(byte.size() == 1 ? static_cast<unsigned>(byte[0]) & 0xFFU : 0U,
                      std::stoul(match[3], nullptr, 16))
                << line << ": not that byte in code page 852";
        }
    }
    const std::vector<ExpectedStage> expected = expected_stages();
    ASSERT_EQ(stages.size(), expected.size()) << "the stages that the man page shows";
    std::set<std::string> written;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(stages[i].first, expected[i].first) << "stage " << i + 1;
        EXPECT_EQ(stages[i].last, expected[i].last) << "stage " << i + 1;
        EXPECT_EQ(stages[i].utf8, expected[i].utf8) << "stage " << i + 1;
        const std::string& text = expected[i].utf8;
        for (std::size_t at = 0; at < text.size(); ++at) {
            if ((static_cast<unsigned>(text[at]) & 0xC0U) == 0xC0U) { // a letter's first byte
                written.insert(text.substr(at, 2));
            }
        }
    }
    EXPECT_EQ(letters, written) << "the letters outside ASCII that the man page gives bytes of";
}

// The README's `utf-8` command, and the man page's EXAMPLES pipeline that starts with "boast |",
// set back to the left margin, as written.
std::vector<std::pair<std::string, std::string>> utf8_commands()
{
    std::vector<std::pair<std::string, std::string>> commands;
    commands.emplace_back(
        "README.md's utf-8 command",
        output_of("source tests/documented_command.sh && documented_command utf-8", kSources));
    std::string example;
    std::string margin;
    for (const std::string& line : split_lines(man_page())) {
        const std::size_t text = line.find_first_not_of(' ');
        if (example.empty() &&
            line.compare(text == std::string::npos ? 0 : text, 7, "boast |") == 0) {
            margin = line.substr(0, text);
        }
        if (!margin.empty()) {
            if (line.compare(0, margin.size(), margin) != 0) {
                break;
            }
            example += line.substr(margin.size()) + '\n';
        }
    }
    commands.emplace_back("boast.1's EXAMPLES pipeline", example);
    return commands;
}

TEST(Documents, CommandsShowTheTextsInUtf8AsTheyArrive)
{
    constexpr int kLines = 130; // past line 122, so that the last stage is seen to repeat
    std::string expected;
    for (const ExpectedStage& stage : expected_stages()) {
        for (int line = stage.first; line <= (stage.last == 0 ? kLines : stage.last); ++line) {
            expected += stage.utf8 + '\n';
        }
    }
    for (const auto& [name, command] : utf8_commands()) {
        SCOPED_TRACE(name);
        SCOPED_TRACE(command);
        ASSERT_NE(command, "") << "no such command";
        const TempDir dir;
        for (const char* folder : {"build", "bin"}) {
            std::filesystem::create_directory(dir.file(folder));
            std::filesystem::create_symlink(found::kRecording, dir.file(folder) + "/boast");
        }
        std::string path = "PATH=" + dir.file("bin");
        path += std::string(":") + std::getenv("PATH");
        EXPECT_EQ(output_of(command, dir.file(""),
                            {path, "BOAST_TEST_PAUSE_LOG=" + dir.file("pauses"),
                             "BOAST_TEST_PAUSE_LIMIT=" + std::to_string(kLines)}),
                  expected);

        // With the real program, the first line comes at once, while it runs on: iconv alone
        // would wait for the end of its input.
        for (const char* folder : {"build", "bin"}) {
            std::filesystem::remove(dir.file(folder) + "/boast");
            std::filesystem::create_symlink(found::kProgram, dir.file(folder) + "/boast");
        }
        Launch launch;
        launch.args = {"-c", R"(cd "$1" && eval "$2")", "-", dir.file(""), command};
        launch.extra_env = {path};
        launch.own_group = true;
        launch.end_signal = SIGTERM;
        PipedProgram shown("/bin/bash", launch);
        const std::optional<std::string> first = shown.next_line(std::chrono::seconds(5));
        ASSERT_TRUE(first) << "no line within 5 s";
        EXPECT_EQ(*first, expected.substr(0, expected.find('\n')));
        EXPECT_FALSE(shown.child().wait_for(std::chrono::milliseconds(200))) << "it ended";
    }
}

} // namespace
} // namespace boast_test
