// SPDX-License-Identifier: MIT
// A private HOME and settings folder for a bench run, holding the given store file.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// False when the folder or the store file cannot be made.
inline bool preparePrivateHome(const QTemporaryDir &home, const QByteArray &store)
{
    if (!home.isValid())
        return false;
    const QString config = home.path() + QStringLiteral("/config");
    QDir().mkpath(config);
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", config.toLocal8Bit());
    QFile file(config + QStringLiteral("/Velmora.ini"));
    return file.open(QIODevice::WriteOnly) && file.write(store) == store.size();
}
