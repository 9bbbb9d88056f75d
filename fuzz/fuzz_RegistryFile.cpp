// SPDX-License-Identifier: MIT
// libFuzzer target: the registry reader takes any bytes, and what it accepts survives a rewrite.
#include "Failure.h"
#include "RegistryFile.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    RegistryFile file;
    try {
        file = RegistryFile::parse(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)), QStringLiteral("fuzz"));
    } catch (const Failure &) {
        return 0;
    }
    // Registration rewrites the file it read: nothing may change on the way.
    try {
        if (!(RegistryFile::parse(file.serialise(), QStringLiteral("rewritten")) == file))
            std::abort();
    } catch (const Failure &) {
        std::abort();
    }
    return 0;
}
