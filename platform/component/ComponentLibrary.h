// SPDX-License-Identifier: MIT
// A component library file opened with the dynamic loader.
#pragma once

#include <QString>

class ComponentLibrary
{
public:
    // Throws Failure naming the file when it is missing, empty, or not a loadable library.
    explicit ComponentLibrary(const QString &path);
    // Leaves the library loaded: only close() unloads, after the library agreed to it.
    ~ComponentLibrary() = default;
    ComponentLibrary(const ComponentLibrary &) = delete;
    ComponentLibrary &operator=(const ComponentLibrary &) = delete;

    QString path() const { return m_path; }
    // Throws Failure when the library does not export `name`.
    void *entryPoint(const char *name) const;
    void close();

    // True for an ELF file cut short of its loadable segments, which the loader would map
    // and then fault on.
    static bool isTruncatedElf(const QString &path);

private:
    QString m_path;
    void *m_handle = nullptr;
};
