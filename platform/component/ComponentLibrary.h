// SPDX-License-Identifier: MIT
// The one loader of control libraries, for creation, registration and zndr-regsvr. A library
// stays loaded for the process.
#pragma once

#include "ComponentInterface.h"

#include <QLibrary>

class ComponentLibrary
{
public:
    // Throws naming the file and the reason when it is not named by an absolute path, is not
    // trusted, is missing, empty or cut short, or does not load.
    explicit ComponentLibrary(const QString &path);

    // A control of the class, from the library that the registry names for it.
    static std::unique_ptr<Component::Control> createControl(const QUuid &clsid);
    // Runs the library's DllRegisterServer, or DllUnregisterServer.
    void registerServer(bool unregister = false);

private:
    QFunctionPointer entryPoint(const char *name);

    QLibrary m_library;
};
