// SPDX-License-Identifier: MIT
// libFuzzer target: the registry reader takes any bytes, and what it accepts survives a rewrite.
#include "ComponentRegistry.h"
#include "Failure.h"

#include <QJsonDocument>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    QJsonObject layer;
    try {
        layer = ComponentRegistry::parse(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)), QStringLiteral("fuzz"));
    } catch (const Failure &) {
        return 0;
    }
    // Registration rewrites the layer it read: nothing of another library's entries may change.
    try {
        if (ComponentRegistry::parse(QJsonDocument(layer).toJson(), QStringLiteral("rewritten")) != layer)
            std::abort();
    } catch (const Failure &) {
        std::abort();
    }
    return 0;
}
