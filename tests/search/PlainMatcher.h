// A plain wildcard matcher written from the rules alone, to check the real one against: a
// backtracking walk with no shortcuts. It remembers each (pattern, line) position it has
// answered, so long patterns full of '*' stay quick without changing any answer.
#pragma once

#include <cstddef>
#include <vector>

inline bool PlainIsLetter(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

inline unsigned char PlainFold(unsigned char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 32) : c;
}

// Answers already known, one per (pattern position, line position): 0 unknown, 1 no, 2 yes.
struct PlainMemo {
    size_t columns;
    std::vector<unsigned char> answers;
};

// Pattern bytes [pp, pattern end) against line bytes [lp, line end).
inline bool PlainMatchFrom(const std::vector<unsigned char>& pattern, size_t pp,
                           const std::vector<unsigned char>& line, size_t lp, PlainMemo& memo)
{
    unsigned char& known = memo.answers[pp * memo.columns + lp];
    if (known)
        return known == 2;
    bool result;
    const unsigned char p = pp < pattern.size() ? pattern[pp] : 0;
    if (pp == pattern.size()) {
        result = lp == line.size();
    } else if (p == '*') {
        // Takes no byte, or one byte and stays.
        result = PlainMatchFrom(pattern, pp + 1, line, lp, memo) ||
                 (lp < line.size() && PlainMatchFrom(pattern, pp, line, lp + 1, memo));
    } else if (p == '@' && PlainMatchFrom(pattern, pp + 1, line, lp, memo)) {
        result = true;
    } else if (lp == line.size()) {
        result = false;
    } else {
        const unsigned char c = line[lp];
        bool step = true;
        if (p == '$')
            step = PlainIsLetter(c);
        else if (p == '%')
            step = !PlainIsLetter(c);
        else if (p != '@' && p != '#')
            step = PlainFold(p) == PlainFold(c);
        result = step && PlainMatchFrom(pattern, pp + 1, line, lp + 1, memo);
    }
    known = result ? 2 : 1;
    return result;
}

// Does the pattern from pp on cover the whole line from lp on?
inline bool PlainMatch(const std::vector<unsigned char>& pattern, size_t pp,
                       const std::vector<unsigned char>& line, size_t lp)
{
    PlainMemo memo{line.size() + 1,
                   std::vector<unsigned char>((pattern.size() + 1) * (line.size() + 1), 0)};
    return PlainMatchFrom(pattern, pp, line, lp, memo);
}
