// One end-to-end case of a Selvor command line: the files and links it starts with, the exact
// standard output after the banner, the status, and what the named files hold afterwards.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "CliHarness.h"
#include "SelvorTexts.h"

using Files = std::map<std::string, std::optional<std::string>>;

struct ModeCase {
    std::string name;
    std::vector<std::string> args;
    std::map<std::string, std::string> filesIn;
    std::string out;  // standard output after the banner
    int status;
    Files filesOut;  // nullopt: the file must not exist
    std::map<std::string, Link> links = {};
};

// Runs the case in a fresh directory that also holds an empty folder "adir".
inline void ExpectModeCase(const char* binary, const ModeCase& c)
{
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::filesystem::create_directory(dir.file("adir"));
    for (const auto& [name, bytes] : c.filesIn)
        dir.write(name, bytes);
    MakeLinks(dir, c.links);
    RunResult run = RunTool(binary, c.args, dir.path());
    EXPECT_EQ(run.out, kBanner + c.out);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, c.status);
    for (const auto& [name, bytes] : c.filesOut)
        EXPECT_EQ(dir.read(name), bytes) << name;
}
