// Code page 437, the character set of the PC's text screen, and Unicode.
#pragma once

#include <cstdint>

// The Unicode character that shows code page 437 code c. NUL shows as a
// blank; 0x01..0x1F and 0x7F are the PC's glyphs (faces, card suits,
// arrows, the house), not control characters.
uint32_t Cp437ToUnicode(uint8_t c);

// The UTF-8 bytes of code c (1 to 3 bytes, no NUL); returns their count.
int Cp437ToUtf8(uint8_t c, char* out);

// The code page 437 code of a typed Unicode character: ASCII 0x20..0x7E as
// it is, and the characters of 0x80..0xFF (accented letters, box drawing,
// Greek, symbols). 0 when code page 437 has no such character.
uint8_t UnicodeToCp437(uint32_t u);

// Appends the UTF-8 form of any Unicode character (up to 4 bytes).
int EncodeUtf8(uint32_t u, char* out);
