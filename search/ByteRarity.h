// How rare each byte is in source code and English text, in eighths of a bit: 8 * -log2 of
// its frequency, counted once over Linux sources, kernel documentation and a dictionary. Both
// cases of an ASCII letter share their combined figure, since the wildcard search folds them.
// Picks the needle bytes least likely to give false candidates.
#pragma once

extern const unsigned char ByteRarity[256];
