// The memory map: all 256 bytes of RadioImage as a hexadecimal table, each
// byte overwritten by typing hex digits. A service screen of the Program
// menu ("hexvue"); it does not talk to the radio.
#pragma once

// The editor, until Esc or Alt; the edits reach the working copies then.
void RunMemoryMap();
// The window's frame and headings, and its 16 data rows, into a slot.
void DrawMemoryMapFrame(int level);
void DrawMemoryMapRows(int level);
// Edits the byte at offset until a key stores it (Enter) or moves away;
// lastKey tells which.
void EditMemoryByte(int offset);
