// SPDX-License-Identifier: MIT
// The layer's side of a library's registration entry points.
#pragma once

#include "ComponentAbi.h"
#include "ServerRegistration.h"

#include <QString>

class ComponentServer
{
public:
    // `addressInLibrary` is any function or object of the calling library; its file is what
    // gets registered. Both write the registry's current scope and never throw.
    static Component::Result registerServer(const ServerRegistration &registration, const void *addressInLibrary);
    static Component::Result unregisterServer(const ServerRegistration &registration);

    // Absolute, canonical path of the library holding `address`; throws Failure.
    static QString libraryPath(const void *address);

    // The message of this thread's last failed registration call; empty after a success.
    static QString lastError();
};
