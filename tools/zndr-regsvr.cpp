// SPDX-License-Identifier: MIT
// Registers or unregisters a component library by calling its own entry points, as an installer does.
#include "ComponentLibrary.h"
#include "ComponentRegistry.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>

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
    if (parser.isSet(machine))
        ComponentRegistry::setWriteMachine(true);
    try {
        // The loader must not search for a bare name: register the file that was named.
        ComponentLibrary(QFileInfo(parser.positionalArguments().constFirst()).absoluteFilePath()).registerServer(parser.isSet(unregister));
    } catch (const std::exception &failure) {
        std::fprintf(stderr, "zndr-regsvr: %s\n", failure.what());
        return 1;
    }
    return 0;
}
