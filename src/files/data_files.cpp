#include "files/data_files.h"

#include <cstdio>
#include <cstring>

char dataFileExt[5];

void ReplaceFileExtension(char* name, int size) {
    char base[16] = {};
    int n = 0;
    while (n < 9 && n < size - 1 && name[n] && name[n] != '.') n++;
    if (n < 9 && name[n] != '.') n = static_cast<int>(strnlen(name, static_cast<size_t>(size - 1)));
    if (n > 12) n = 12;
    std::memcpy(base, name, static_cast<size_t>(n));
    std::snprintf(name, static_cast<size_t>(size), "%s%s", base, dataFileExt);
}
