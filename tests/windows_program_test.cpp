// boast.exe as a Windows user meets it before it runs: the version resource from which Explorer's
// Properties show what it is, as icoutils' wrestool reads it from the cross-built program, and
// the manual that its zip holds, the man page as HTML, as a web browser shows it.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "child_process.h"
#include "expected_script.h"
#include "found_tools.h"
#include "lines.h"
#include "platform.h"
#include "test_folder.h"

namespace boast_test {
namespace {

// Where configure cross-builds it, which only these tests, there alone, ask.
std::filesystem::path windows_program()
{
    return built_program(Platform::Wine);
}

// The character `code` in UTF-8.
std::string utf8_of(unsigned long code)
{
    if (code < 0x80) {
        return {static_cast<char>(code)};
    }
    std::string tail;
    unsigned long first_byte_limit = 0x40; // what the first byte holds beside its marker
    for (; code >= first_byte_limit; code >>= 6U, first_byte_limit >>= 1U) {
        tail.insert(tail.begin(), static_cast<char>(0x80U | (code & 0x3FU)));
    }
    const unsigned long marker = 0xFF00U >> (tail.size() + 1) & 0xFFU;
    return static_cast<char>(marker | code) + tail;
}

// A VS_VERSIONINFO resource, read as Windows lays it out: each node a length, the length of its
// value, whether that value is text, and its key in UTF-16, then its value and its children,
// each on a boundary of four bytes.
struct VersionResource {
    std::map<std::string, std::string> strings; // by path: "VS_VERSION_INFO/.../FileVersion"
    std::vector<std::uint32_t> fixed;           // VS_FIXEDFILEINFO, by its 13 fields
    std::vector<std::uint16_t> translation;     // language, code page
};

// The little-endian 16-bit word at `at` of `bytes`.
std::uint16_t word_at(const std::string& bytes, std::size_t at)
{
    if (at + 2 > bytes.size()) {
        throw std::runtime_error("the resource ends inside a field");
    }
    return static_cast<std::uint16_t>((static_cast<unsigned>(bytes[at]) & 0xFFU) |
                                      (static_cast<unsigned>(bytes[at + 1]) & 0xFFU) << 8U);
}

// UTF-16 from `at` to its NUL, before `end`, as UTF-8 (every key and value here is of the BMP);
// sets `at` past the NUL.
std::string text_at(const std::string& bytes, std::size_t& at, std::size_t end)
{
    std::string utf8;
    for (; at < end && word_at(bytes, at) != 0; at += 2) {
        utf8 += utf8_of(word_at(bytes, at));
    }
    at += 2;
    return utf8;
}

std::size_t aligned(std::size_t at)
{
    return (at + 3U) & ~std::size_t{3};
}

VersionResource read_version_resource(const std::string& bytes)
{
    struct Node {
        std::size_t at;
        std::size_t limit; // its parent's end
        std::string path;  // its parents' keys, each with a '/' after it; "" at the top
    };
    VersionResource resource;
    std::vector<Node> pending{{0, bytes.size(), ""}};
    while (!pending.empty()) {
        const Node node = pending.back();
        pending.pop_back();
        const auto word = [&](std::size_t at) {
            return word_at(bytes, at);
        };
        const std::size_t end = node.at + word(node.at);
        const bool is_text = word(node.at + 4) == 1;
        const std::size_t value_bytes = std::size_t{word(node.at + 2)} * (is_text ? 2U : 1U);
        if (end > node.limit || end < node.at + 6) {
            throw std::runtime_error("a node of the resource overruns its parent");
        }
        std::size_t key_end = node.at + 6;
        const std::string key = text_at(bytes, key_end, end);
        const std::size_t value = aligned(key_end);
        if (node.path.empty()) {
            for (std::size_t field = value; field + 4 <= value + value_bytes; field += 4) {
                resource.fixed.push_back(word(field) | static_cast<std::uint32_t>(word(field + 2))
                                                           << 16U);
            }
        } else if (key == "Translation") {
            for (std::size_t field = value; field + 2 <= value + value_bytes; field += 2) {
                resource.translation.push_back(word(field));
            }
        } else if (is_text && value_bytes > 0) {
            std::size_t from = value;
            resource.strings[node.path + key] = text_at(bytes, from, end);
        }
        for (std::size_t child = aligned(value + value_bytes); child < end;
             child = aligned(child + word(child))) {
            if (word(child) == 0) {
                throw std::runtime_error("a node of the resource has no length");
            }
            pending.push_back({child, end, node.path + key + "/"});
        }
    }
    return resource;
}

// Windows' version numbers: two 16-bit parts in each half, major.minor and patch.0.
std::uint32_t halves(unsigned long high, unsigned long low)
{
    return static_cast<std::uint32_t>(high << 16U | low);
}

TEST(WindowsProgram, ShowsWhatItIsInItsProperties)
{
    const std::filesystem::path program = windows_program();
    Launch wrestool;
    wrestool.args = {"--extract", "--raw", "--type=16", program.string()};
    const std::string raw = output_of(found::tool("BOAST_WRESTOOL"), wrestool);
    ASSERT_FALSE(raw.empty()) << program << " has no version resource";
    const VersionResource resource = read_version_resource(raw);

    // The fixed part, which the Details tab's version and an inventory tool read.
    ASSERT_EQ(resource.fixed.size(), 13U);
    std::smatch version;
    const std::string project_version = found::kVersion;
    ASSERT_TRUE(std::regex_match(project_version, version, std::regex(R"((\d+)\.(\d+)\.(\d+))")));
    const auto part = [&](std::size_t at) {
        return std::stoul(version[at].str());
    };
    EXPECT_EQ(resource.fixed[0], 0xFEEF04BDU) << "the signature of VS_FIXEDFILEINFO";
    for (const std::size_t field : {2U, 4U}) { // the file's, then the product's
        EXPECT_EQ(resource.fixed[field], halves(part(1), part(2))) << "field " << field;
        EXPECT_EQ(resource.fixed[field + 1], halves(part(3), 0)) << "field " << field + 1;
    }
    EXPECT_EQ(resource.fixed[8], 0x40004U) << "not a program for Windows NT";
    EXPECT_EQ(resource.fixed[9], 1U) << "not an application";

    // Explorer shows the strings of the table that the translation names.
    ASSERT_EQ(resource.translation.size(), 2U);
    std::array<char, 9> table{};
    static_cast<void>(std::snprintf(table.data(), table.size(), "%04X%04X", resource.translation[0],
                                    resource.translation[1]));
    std::string description = found::kDescription;
    description[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(description[0])));
    std::string copyright;
    for (const std::string& line :
         split_lines(read_file(std::string(found::kSourceDir) + "/LICENSE"))) {
        if (copyright.empty() && line.rfind("Copyright ", 0) == 0) {
            copyright = line;
        }
    }
    ASSERT_FALSE(copyright.empty()) << "LICENSE has no Copyright line";
    const std::map<std::string, std::string> expected{
        {"FileDescription", description},
        {"FileVersion", found::kVersion},
        {"InternalName", "boast"},
        {"LegalCopyright", copyright},
        {"OriginalFilename", program.filename().string()},
        {"ProductName", "boast"},
        {"ProductVersion", found::kVersion},
    };
    for (const auto& [key, value] : expected) {
        const auto found = resource.strings.find("VS_VERSION_INFO/StringFileInfo/" +
                                                 std::string(table.data()) + "/" + key);
        ASSERT_NE(found, resource.strings.end()) << "no " << key << " in table " << table.data();
        EXPECT_EQ(found->second, value) << key;
    }
}

// The text that a web browser shows of an HTML page: its tags dropped, its character references
// read, every run of white space one space.
std::string shown_text(const std::string& html)
{
    static const std::regex tag("<[^>]*>");
    static const std::regex reference("&(#x[0-9A-Fa-f]+|#[0-9]+|[a-z]+);");
    static const std::map<std::string, std::string> named{
        {"quot", "\""}, {"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"nbsp", " "}};
    const std::string untagged = std::regex_replace(html, tag, " ");
    std::string text;
    std::size_t from = 0;
    for (std::sregex_iterator match(untagged.begin(), untagged.end(), reference), end; match != end;
         ++match) {
        text += untagged.substr(from, static_cast<std::size_t>(match->position()) - from);
        from = static_cast<std::size_t>(match->position() + match->length());
        const std::string name = (*match)[1];
        if (name[0] != '#') {
            text += named.count(name) != 0 ? named.at(name) : match->str();
            continue;
        }
        text += utf8_of(name[1] == 'x' ? std::stoul(name.substr(2), nullptr, 16)
                                       : std::stoul(name.substr(1)));
    }
    text += untagged.substr(from);
    return std::regex_replace(text, std::regex(R"(\s+)"), " ");
}

TEST(WindowsProgram, ManualShowsTheScriptWithItsPolishLetters)
{
    const std::string html = read_file((windows_program().parent_path() / found::kManual).string());
    // A browser reads the page in the character set that it declares.
    EXPECT_TRUE(std::regex_search(
        html, std::regex(R"(<head>[\s\S]*<meta charset="utf-8"/?>)", std::regex::icase)))
        << "the manual does not declare UTF-8";
    const std::string shown = shown_text(html);
    for (const ExpectedStage& stage : expected_stages()) {
        EXPECT_NE(shown.find(stage.utf8), std::string::npos)
            << "the manual does not show: " << stage.utf8;
    }
    EXPECT_NE(shown.find(std::string("boast ") + found::kVersion), std::string::npos)
        << "the manual does not name version " << found::kVersion;
}

} // namespace
} // namespace boast_test
