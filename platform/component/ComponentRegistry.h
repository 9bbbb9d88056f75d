// SPDX-License-Identifier: MIT
// The component registry: a per-user layer read first, then the machine-wide layer.
#pragma once

#include <QJsonObject>
#include <QString>
#include <QUuid>

class ComponentRegistry
{
public:
    // "{67A0B1E5-D084-11D1-BA4F-444553540000}": how the registry and messages name an identifier.
    static QString key(const QUuid &id);
    // The canonical path of the library file that holds `address`; throws when it cannot be named.
    static QString libraryFile(const void *address);

    // $XDG_CONFIG_HOME/zndr/components.json.
    static QString userFile();
    // components.json beside the component library, unless the build fixed another place.
    static QString machineFile();
    // Points the machine-wide layer elsewhere (tests); an empty path restores the default.
    static void setMachineFile(const QString &path);
    // Registration writes the machine-wide layer instead of the user's (zndr-regsvr --machine).
    static void setWriteMachine(bool machine);

    // The library file of the first layer whose entry names a file that exists. Throws when
    // no layer has one, a layer is damaged or the class wants a threading model not served.
    static QString findServer(const QUuid &clsid);

    // `entries` holds groups of entries, as a layer does. Registration merges them into the
    // layer; unregistration removes their names, but a plain value only where it is still
    // the one given. Both throw naming the file and the reason, and write only a change.
    static void registerServer(const QJsonObject &entries);
    static void unregisterServer(const QJsonObject &entries);

    // One layer: an absent file reads as empty, a damaged one throws naming it.
    static QJsonObject load(const QString &path);
    static QJsonObject parse(const QByteArray &bytes, const QString &origin);
};
