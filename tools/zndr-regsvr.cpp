// SPDX-License-Identifier: MIT
// Registers or unregisters a component library by calling its own entry points, as an installer does.
#include "ComponentAbi.h"
#include "ComponentLibrary.h"
#include "ComponentRegistry.h"
#include "Failure.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>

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
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption unregister(QStringLiteral("u"), QStringLiteral("Unregister the library."));
    const QCommandLineOption machine(QStringLiteral("machine"), QStringLiteral("Write the machine-wide registry."));
    parser.addOptions({unregister, machine});
    parser.addPositionalArgument(QStringLiteral("library"), QStringLiteral("The component library file."));
    if (!parser.parse(app.arguments()) || parser.positionalArguments().size() != 1) {
        std::fprintf(stderr, "usage: zndr-regsvr [-u] [--machine] <library file>\n");
        return 2;
    }

    const char *entry = parser.isSet(unregister) ? "DllUnregisterServer" : "DllRegisterServer";
    if (parser.isSet(machine))
        ComponentRegistry::setWriteScope(ComponentRegistry::Scope::Machine);
    const QString file = parser.positionalArguments().constFirst();
    try {
        // The loader must not search for a bare name: register the file that was named.
        ComponentLibrary library(QFileInfo(file).absoluteFilePath());
        const auto call = reinterpret_cast<Component::RegisterServerFunction>(library.entryPoint(entry));
        if (!Component::succeeded(call()))
            return fail(QStringLiteral("%1 の %2 が失敗しました: %3").arg(file, QLatin1String(entry), ComponentRegistry::lastError()));
    } catch (const Failure &failure) {
        return fail(failure.message());
    }
    return 0;
}
