// SPDX-License-Identifier: MIT
// libFuzzer target: the help-file reader takes any bytes without crashing.
#include "Failure.h"
#include "HelpFile.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    try {
        const HelpFile help = HelpFile::parse(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
        // A file it accepts has at least one topic.
        if (help.topics.isEmpty())
            std::abort();
    } catch (const Failure &) {
    }
    return 0;
}
