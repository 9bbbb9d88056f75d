// SPDX-License-Identifier: MIT
// Creation of objects by class identifier, and the libraries loaded for them.
#pragma once

#include "ComponentAbi.h"

#include <QString>

class ComponentRuntime
{
public:
    // Looks the class up in the registry, loads its library once and asks it for the class
    // factory. Returns with one reference owned by the caller; throws Failure naming what failed.
    static Component::ClassFactory *classObject(const Component::Guid &clsid);
    // A new instance's interface `iid`, with one reference owned by the caller.
    static void *createInstance(const Component::Guid &clsid, const Component::Guid &iid);

    // Unloads every loaded library whose DllCanUnloadNow agrees; returns how many went.
    static int freeUnusedLibraries();
    static bool isLoaded(const QString &libraryPath);

    // "0x80040111 (class not available)".
    static QString describe(Component::Result result);
};
