// SPDX-License-Identifier: MIT
// The component registry: a per-user layer read first, then the machine-wide layer.
#pragma once

#include "ComponentAbi.h"
#include "ServerRegistration.h"

#include <QJsonObject>
#include <QString>

class ComponentRegistry
{
public:
    enum class Scope { User, Machine };

    // $XDG_CONFIG_HOME/zndr/components.json.
    static QString userFile();
    // components.json beside the component library, unless the build fixed another place.
    static QString machineFile();
    // Points the machine-wide layer elsewhere (tests); an empty path restores the default.
    static void setMachineFile(const QString &path);
    // The layer that the registration entry points write; zndr-regsvr --machine picks the machine-wide one.
    static void setWriteScope(Scope scope);

    // What creation needs of a class.
    struct Server
    {
        QString library;
        QString threadingModel;
    };
    // From the first layer whose entry names a library file that exists. Throws Failure when
    // no layer has one, or a layer is damaged.
    static Server findServer(const QUuid &clsid);

    // The registration entry points' side. They never throw; lastError() tells why one failed.
    // A layer whose content would not change is not written.
    static Component::Result registerLibrary(const ServerRegistration &registration, const void *addressInLibrary);
    static Component::Result unregisterLibrary(const ServerRegistration &registration);
    static QString lastError();

    // One layer: an absent file reads as empty, a damaged one throws Failure naming it.
    static QJsonObject load(const QString &path);
    static QJsonObject parse(const QByteArray &bytes, const QString &origin);
};
