// SPDX-License-Identifier: MIT
// A temporary registry for component tests, and the built control library's entry points.
#pragma once

#include "ComponentInterface.h"
#include "ComponentRegistry.h"
#include "VersionControl.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

#include <dlfcn.h>

namespace ComponentFixture {

inline const char *const ClassIdText = "{67A0B1E5-D084-11D1-BA4F-444553540000}";
using VersionControl::ClassId;
using VersionControl::VersionMember;

inline QString classId() { return QString::fromLatin1(ClassIdText); }
inline QString libraryFile() { return QStringLiteral(VLVER_FILE); }

// Points HOME, XDG_CONFIG_HOME and the machine-wide layer into `dir`, away from the real user
// and from the build tree's own registration.
inline void useTemporaryRegistry(const QTemporaryDir &dir)
{
    QVERIFY(dir.isValid());
    qputenv("HOME", QFile::encodeName(dir.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path() + QStringLiteral("/config")));
    ComponentRegistry::setMachineFile(dir.path() + QStringLiteral("/machine/components.json"));
    ComponentRegistry::setWriteMachine(false);
}

inline QString userRegistry(const QTemporaryDir &dir)
{
    return dir.path() + QStringLiteral("/config/zndr/components.json");
}

// Writes one layer as it stands.
inline void writeLayer(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// A layer whose one class entry names `server`.
inline QByteArray layerNaming(const QString &server, const QString &threading = QStringLiteral("Apartment"),
                              const QString &clsid = QString::fromLatin1(ClassIdText))
{
    const QJsonObject entry{{QStringLiteral("server"), server}, {QStringLiteral("threadingModel"), threading}};
    return QJsonDocument(QJsonObject{{QStringLiteral("classes"), QJsonObject{{clsid, entry}}}}).toJson();
}

// The entry points of the built library, loaded once for the process.
struct Entries
{
    decltype(&DllRegisterServer) registerServer = nullptr;
    decltype(&DllUnregisterServer) unregisterServer = nullptr;
    decltype(&DllGetClassObject) getClassObject = nullptr;
    decltype(&DllCanUnloadNow) canUnloadNow = nullptr;
};

inline Entries entries()
{
    void *handle = dlopen(QFile::encodeName(libraryFile()).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        qFatal("cannot load %s: %s", VLVER_FILE, dlerror());
    Entries e;
    e.registerServer = reinterpret_cast<decltype(&DllRegisterServer)>(dlsym(handle, "DllRegisterServer"));
    e.unregisterServer = reinterpret_cast<decltype(&DllUnregisterServer)>(dlsym(handle, "DllUnregisterServer"));
    e.getClassObject = reinterpret_cast<decltype(&DllGetClassObject)>(dlsym(handle, "DllGetClassObject"));
    e.canUnloadNow = reinterpret_cast<decltype(&DllCanUnloadNow)>(dlsym(handle, "DllCanUnloadNow"));
    if (!e.registerServer || !e.unregisterServer || !e.getClassObject || !e.canUnloadNow)
        qFatal("%s lacks an entry point", VLVER_FILE);
    return e;
}

// Every about window that exists right now, shown or not.
inline QList<QWidget *> aboutWindows()
{
    QList<QWidget *> found;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String("Form1"))
            found.append(w);
    }
    return found;
}

// The message of the failure that `step` raises; empty when it raises none.
template<typename Step>
QString failureOf(Step step)
{
    try {
        step();
    } catch (const std::exception &failure) {
        return QString::fromUtf8(failure.what());
    }
    return QString();
}

inline void closeAllAboutWindows()
{
    for (QWidget *w : aboutWindows())
        w->close();
    QTRY_VERIFY(aboutWindows().isEmpty());
}

} // namespace ComponentFixture
