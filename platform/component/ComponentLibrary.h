// SPDX-License-Identifier: MIT
// A component library file, checked and then loaded; it stays loaded for the process.
#pragma once

#include <QLibrary>
#include <QString>

class ComponentLibrary
{
public:
    // Throws Failure naming the file when it is not named by an absolute path, is missing,
    // empty or cut short, or does not load.
    explicit ComponentLibrary(const QString &path);

    // Throws Failure when the library does not export `name`.
    QFunctionPointer entryPoint(const char *name);

    // True for an ELF file cut short of its loadable segments, which the loader would map
    // and then fault on.
    static bool isTruncatedElf(const QString &path);

private:
    QLibrary m_library;
};
