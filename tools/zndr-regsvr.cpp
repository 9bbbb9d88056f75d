// SPDX-License-Identifier: MIT
// Registers or unregisters a component library by calling its own entry points, as an installer does.
#include "ComponentAbi.h"
#include "ComponentLibrary.h"
#include "ComponentRegistry.h"
#include "ComponentRuntime.h"
#include "ComponentServer.h"
#include "Failure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <cstdio>

namespace {

int fail(const QString &message)
{
    std::fprintf(stderr, "zndr-regsvr: %s\n", message.toLocal8Bit().constData());
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    bool unregister = false;
    bool machine = false;
    bool usage = false;
    QString file;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QFile::decodeName(argv[i]);
        if (arg == QLatin1String("-u"))
            unregister = true;
        else if (arg == QLatin1String("--machine"))
            machine = true;
        else if (arg.startsWith(QLatin1Char('-')) || !file.isEmpty())
            usage = true;
        else
            file = arg;
    }
    if (usage || file.isEmpty()) {
        std::fprintf(stderr, "usage: zndr-regsvr [-u] [--machine] <library file>\n");
        return 2;
    }

    const char *entry = unregister ? "DllUnregisterServer" : "DllRegisterServer";
    if (machine)
        ComponentRegistry::setWriteScope(ComponentRegistry::Scope::Machine);
    try {
        // The loader must not search for a bare name: register the file that was named.
        ComponentLibrary library(QFileInfo(file).absoluteFilePath());
        const auto call = reinterpret_cast<Component::RegisterServerFunction>(library.entryPoint(entry));
        const Component::Result result = call();
        if (!Component::succeeded(result)) {
            const QString why = ComponentServer::lastError();
            return fail(QStringLiteral("%1 of %2 failed: result %3%4")
                            .arg(QLatin1String(entry), file, ComponentRuntime::describe(result),
                                 why.isEmpty() ? QString() : QStringLiteral(": ") + why));
        }
    } catch (const Failure &failure) {
        return fail(failure.message());
    }
    return 0;
}
