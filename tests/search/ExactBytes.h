// Test helper: copies bytes into a heap block of exactly their size, so that the sanitizer
// build reports any read past the end of a text, line or pattern.
#pragma once

#include <string>
#include <vector>

inline std::vector<unsigned char> ExactBytes(const std::string& bytes)
{
    return std::vector<unsigned char>(bytes.begin(), bytes.end());
}
