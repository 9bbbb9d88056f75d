// SPDX-License-Identifier: MIT
// The component registry: a per-user layer read first, then the machine-wide layer.
#pragma once

#include "ComponentAbi.h"
#include "ServerRegistration.h"

#include <QString>

#include <optional>

class ComponentRegistry
{
public:
    enum class Scope { User, Machine };

    // What the registry knows of a class, from the first layer that has it.
    struct ClassEntry
    {
        QString name;
        QString progId;
        QString server;
        QString threadingModel;
        bool control = false;
        std::uint32_t miscStatus = 0;
        QString toolbox;
        QString typeLib;
        QString version;
        QString layerFile; // the file it came from
    };

    // $XDG_CONFIG_HOME/zndr/components.reg, or ~/.config/zndr/components.reg.
    static QString userFile();
    // components.reg beside the platform library (<prefix>/lib/zandor when installed) unless overridden.
    static QString machineFile();
    // An empty path restores the default place.
    static void setUserFile(const QString &path);
    static void setMachineFile(const QString &path);

    // Process-wide: which layer registration entry points write to.
    static void setWriteScope(Scope scope);
    static Scope writeScope();
    static QString writeFile();

    // Throws Failure when a layer it needs to read is damaged.
    static std::optional<ClassEntry> findClass(const Component::Guid &clsid);

    // Both write the current scope's file in one atomic replacement and throw Failure on error.
    static void registerServer(const ServerRegistration &registration, const QString &libraryPath);
    static void unregisterServer(const ServerRegistration &registration);

    static QString classSection(const Component::Guid &clsid);
    static QString progIdSection(const QString &progId);
    static QString typeLibSection(const Component::Guid &id, int major, int minor);
    static QString interfaceSection(const Component::Guid &id);
};
