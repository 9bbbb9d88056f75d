// SPDX-License-Identifier: MIT
// The component registry: a per-user layer read first, then the machine-wide layer.
#pragma once

#include <QJsonObject>
#include <QString>
#include <QUuid>

class ComponentRegistry
{
public:
    enum class Scope { User, Machine };

    // What a control library registers besides its file: the class's and its type library's values.
    struct Registration
    {
        QUuid clsid;
        QString progId;
        QJsonObject classValues;
        QUuid typeLib;
        QJsonObject typeLibValues;
    };

    // "{67A0B1E5-D084-11D1-BA4F-444553540000}": how the registry and messages name an identifier.
    static QString key(const QUuid &id);

    // $XDG_CONFIG_HOME/zndr/components.json.
    static QString userFile();
    // components.json beside the component library, unless the build fixed another place.
    static QString machineFile();
    // Points the machine-wide layer elsewhere (tests); an empty path restores the default.
    static void setMachineFile(const QString &path);
    // The layer that registration writes; zndr-regsvr --machine picks the machine-wide one.
    static void setWriteScope(Scope scope);

    // The library file of the first layer whose entry names a file that exists. Throws when
    // no layer has one, a layer is damaged or the class wants a threading model not served.
    static QString findServer(const QUuid &clsid);

    // Throw naming the file and the reason. Only the values registration owns are written,
    // and the file only when they change.
    static void registerServer(const Registration &registration, const void *addressInLibrary);
    static void unregisterServer(const Registration &registration);

    // One layer: an absent file reads as empty, a damaged one throws naming it.
    static QJsonObject load(const QString &path);
    static QJsonObject parse(const QByteArray &bytes, const QString &origin);
};
