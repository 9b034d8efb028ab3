// Random wildcard patterns and lines for the differential tests. Lines are made from a pattern
// by giving each of its bytes something it takes, then sometimes spoilt by one edit, so that
// both answers come often even for long patterns.
#pragma once

#include <random>
#include <vector>

using SampleBytes = std::vector<unsigned char>;

// Line bytes: letters of both cases, digits, '?', CR, NUL, high bytes; never an LF.
inline unsigned char SampleLineByte(std::mt19937& random)
{
    static const unsigned char bytes[] = {'a', 'b', 'A', 'B', 'z', '1', '?', ' ', '\r', '\0',
                                          0x80, 0xc1, 0xe1, 0xff};
    return bytes[random() % sizeof bytes];
}

// A pattern of the given length; wildcardShare in percent, of which starShare percent are '*'.
inline SampleBytes SamplePattern(std::mt19937& random, size_t length, unsigned wildcardShare,
                                 unsigned starShare)
{
    static const unsigned char others[] = {'@', '#', '$', '%'};
    SampleBytes pattern(length);
    for (unsigned char& byte : pattern) {
        if (random() % 100 >= wildcardShare)
            byte = SampleLineByte(random);
        else if (random() % 100 < starShare)
            byte = '*';
        else
            byte = others[random() % sizeof others];
    }
    return pattern;
}

inline unsigned char SampleLetter(std::mt19937& random)
{
    const unsigned char letter = static_cast<unsigned char>('a' + random() % 26);
    return random() % 2 ? letter : static_cast<unsigned char>(letter - 32);
}

// A line the pattern matches; each '*' takes up to starRun bytes.
inline SampleBytes SampleMatchingLine(const SampleBytes& pattern, std::mt19937& random,
                                      size_t starRun)
{
    SampleBytes line;
    for (unsigned char p : pattern) {
        switch (p) {
        case '*':
            for (size_t n = random() % (starRun + 1); n > 0; --n)
                line.push_back(SampleLineByte(random));
            break;
        case '@':
            if (random() % 2)
                line.push_back(SampleLineByte(random));
            break;
        case '#':
            line.push_back(SampleLineByte(random));
            break;
        case '$':
            line.push_back(SampleLetter(random));
            break;
        case '%':
            line.push_back(random() % 2 ? '1' : 0xe1);
            break;
        default:
            // Letters in either case.
            line.push_back(((p | 0x20) >= 'a' && (p | 0x20) <= 'z' && random() % 2) ? p ^ 0x20 : p);
            break;
        }
    }
    return line;
}

// Half the time one byte changed, dropped or added.
inline void SampleSpoil(SampleBytes& line, std::mt19937& random)
{
    if (random() % 2)
        return;
    const size_t at = line.empty() ? 0 : random() % line.size();
    switch (random() % 3) {
    case 0:
        if (!line.empty())
            line[at] = SampleLineByte(random);
        break;
    case 1:
        if (!line.empty())
            line.erase(line.begin() + static_cast<long>(at));
        break;
    default:
        line.insert(line.begin() + static_cast<long>(at), SampleLineByte(random));
        break;
    }
}
