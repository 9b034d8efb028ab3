// Running Plendrix in a temporary directory for the end-to-end tests: the elapsed seconds of
// the summary lines are the one part of its output that varies, so they read "T" here.
#pragma once

#include <regex>
#include <string>
#include <vector>

#include "../cli/CliHarness.h"
#include "PlendrixTexts.h"

inline std::string WithoutTimes(const std::string& text)
{
    static const std::regex seconds("in [0-9]+\\.[0-9]{3} seconds");
    return std::regex_replace(text, seconds, "in T seconds");
}

inline RunResult RunPlendrix(const TempDir& dir, const std::vector<std::string>& args)
{
    RunResult result = RunTool(PLENDRIX_PATH, args, dir.path());
    result.out = WithoutTimes(result.out);
    return result;
}

// Standard output after the banner, or the whole output when the banner is missing.
inline std::string AfterBanner(const std::string& out)
{
    return out.compare(0, kBanner.size(), kBanner) == 0 ? out.substr(kBanner.size()) : out;
}
