// Running Plendrix in a temporary directory for the end-to-end tests: the elapsed seconds of
// the summary lines are the one part of its output that varies, so they read "T" here.
#pragma once

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "../cli/CliHarness.h"
#include "PlendrixTexts.h"

inline std::string WithoutTimes(const std::string& text)
{
    std::string result;
    size_t at = 0;
    for (;;) {
        size_t end = text.find(" seconds.\n", at);
        size_t start = end == std::string::npos ? end : text.rfind(" in ", end);
        if (start == std::string::npos || start < at) {
            result += text.substr(at);
            return result;
        }
        result += text.substr(at, start - at) + " in T";
        at = end;
    }
}

// Every occurrence of from in text replaced by to.
inline std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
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

// The progress lines that d ("Decompressing") or D ("Decompressing(without writing)") prints
// before the blocks that start at these positions of an archive of archiveSize bytes.
inline std::string DecodingProgress(const std::string& word, const std::string& name,
                                    size_t archiveSize, const std::vector<size_t>& positions)
{
    std::string lines;
    for (size_t position : positions) {
        char digits[8];
        std::snprintf(digits, sizeof digits, "%02d",
                      static_cast<int>(position * 100.0 / archiveSize));
        lines += "\r" + word + " " + name + "(" + digits + "%)";
    }
    return lines;
}

// Bytes that no block-sorting codec shrinks, the same for the same seed.
inline std::string RandomBytes(size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random());
    return bytes;
}
