// Data files: the 256-byte image on disk, their names and extension.
#pragma once

extern char dataFileExt[5];  // ".U1T", set at start-up

// Cuts name at its first point within the first nine characters and
// appends dataFileExt; name holds size bytes.
void ReplaceFileExtension(char* name, int size);
