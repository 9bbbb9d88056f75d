// SPDX-License-Identifier: MIT
// A loadable library that is not a component library: it exports none of the entry points.
// Loaded with ZNDR_LOADED_MARK set, it leaves that file behind, as planted code could.
#include <cstdio>
#include <cstdlib>

__attribute__((constructor)) static void markLoaded()
{
    if (const char *mark = std::getenv("ZNDR_LOADED_MARK")) {
        if (std::FILE *file = std::fopen(mark, "w"))
            std::fclose(file);
    }
}

extern "C" __attribute__((visibility("default"))) int zndrNotAComponent()
{
    return 42;
}
