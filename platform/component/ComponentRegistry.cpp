// SPDX-License-Identifier: MIT
// The two-layer component registry and the registration data it stores.
#include "ComponentRegistry.h"

#include "Failure.h"
#include "GuidText.h"
#include "RegistryFile.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

#include <dlfcn.h>

#ifndef ZNDR_MACHINE_REGISTRY
#define ZNDR_MACHINE_REGISTRY ""
#endif

namespace {

struct Settings
{
    QMutex mutex;
    QString userOverride;
    QString machineOverride;
    ComponentRegistry::Scope scope = ComponentRegistry::Scope::User;
};

Settings &settings()
{
    static Settings s;
    return s;
}

QString versionText(int major, int minor)
{
    return QStringLiteral("%1.%2").arg(major).arg(minor);
}

bool isValidProgId(const QString &progId)
{
    if (progId.isEmpty() || progId.size() > 39 || progId.at(0).isDigit())
        return false;
    for (QChar c : progId) {
        const char16_t u = c.unicode();
        if (!((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_' || u == u'.'))
            return false;
    }
    return true;
}

} // namespace

QString ComponentRegistry::userFile()
{
    {
        QMutexLocker lock(&settings().mutex);
        if (!settings().userOverride.isEmpty())
            return settings().userOverride;
    }
    // A relative XDG_CONFIG_HOME is invalid and ignored.
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/zndr/components.reg");
}

QString ComponentRegistry::machineFile()
{
    QMutexLocker lock(&settings().mutex);
    if (!settings().machineOverride.isEmpty())
        return settings().machineOverride;
    if (const QString fixed = QStringLiteral(ZNDR_MACHINE_REGISTRY); !fixed.isEmpty())
        return fixed;
    // Beside this library, so that a build tree, an installed copy and a relocated
    // package each have their own machine-wide layer.
    Dl_info info{};
    if (dladdr(reinterpret_cast<void *>(&ComponentRegistry::machineFile), &info) && info.dli_fname)
        return QFileInfo(QFile::decodeName(info.dli_fname)).canonicalPath() + QStringLiteral("/components.reg");
    return QString();
}

void ComponentRegistry::setUserFile(const QString &path)
{
    QMutexLocker lock(&settings().mutex);
    settings().userOverride = path;
}

void ComponentRegistry::setMachineFile(const QString &path)
{
    QMutexLocker lock(&settings().mutex);
    settings().machineOverride = path;
}

void ComponentRegistry::setWriteScope(Scope scope)
{
    QMutexLocker lock(&settings().mutex);
    settings().scope = scope;
}

ComponentRegistry::Scope ComponentRegistry::writeScope()
{
    QMutexLocker lock(&settings().mutex);
    return settings().scope;
}

QString ComponentRegistry::writeFile()
{
    return writeScope() == Scope::Machine ? machineFile() : userFile();
}

QString ComponentRegistry::classSection(const Component::Guid &clsid)
{
    return QStringLiteral("class ") + GuidText::toText(clsid);
}

QString ComponentRegistry::progIdSection(const QString &progId)
{
    return QStringLiteral("progid ") + progId;
}

QString ComponentRegistry::typeLibSection(const Component::Guid &id, int major, int minor)
{
    return QStringLiteral("typelib ") + GuidText::toText(id) + QLatin1Char(' ') + versionText(major, minor);
}

QString ComponentRegistry::interfaceSection(const Component::Guid &id)
{
    return QStringLiteral("interface ") + GuidText::toText(id);
}

std::optional<ComponentRegistry::ClassEntry> ComponentRegistry::findClass(const Component::Guid &clsid)
{
    const QString section = classSection(clsid);
    for (const QString &path : {userFile(), machineFile()}) {
        const RegistryFile file = RegistryFile::load(path);
        if (!file.hasSection(section))
            continue;
        const RegistryFile::Values v = file.values(section);
        ClassEntry entry;
        entry.name = v.value(QStringLiteral("name"));
        entry.progId = v.value(QStringLiteral("progid"));
        entry.server = v.value(QStringLiteral("server"));
        entry.threadingModel = v.value(QStringLiteral("threading"));
        entry.control = v.value(QStringLiteral("control")) == QLatin1String("1");
        entry.miscStatus = v.value(QStringLiteral("miscstatus")).toUInt();
        entry.toolbox = v.value(QStringLiteral("toolbox"));
        entry.typeLib = v.value(QStringLiteral("typelib"));
        entry.version = v.value(QStringLiteral("version"));
        entry.layerFile = path;
        return entry;
    }
    return std::nullopt;
}

void ComponentRegistry::registerServer(const ServerRegistration &r, const QString &libraryPath)
{
    if (!QDir::isAbsolutePath(libraryPath))
        throw Failure(QStringLiteral("A library must be registered by its absolute path, not \"%1\"").arg(libraryPath));
    const QString path = writeFile();
    RegistryFile file = RegistryFile::load(path);
    const QString typeLibId = GuidText::toText(r.typeLibId);
    const QString version = versionText(r.typeLibMajor, r.typeLibMinor);

    for (const ClassRegistration &c : r.classes) {
        if (!isValidProgId(c.progId))
            throw Failure(QStringLiteral("\"%1\" is not a valid ProgID").arg(c.progId));
        RegistryFile::Values v;
        v.insert(QStringLiteral("name"), c.name);
        v.insert(QStringLiteral("progid"), c.progId);
        v.insert(QStringLiteral("server"), libraryPath);
        v.insert(QStringLiteral("threading"), c.threadingModel);
        if (c.control)
            v.insert(QStringLiteral("control"), QStringLiteral("1"));
        v.insert(QStringLiteral("miscstatus"), QString::number(c.miscStatus));
        if (c.toolboxBitmap)
            v.insert(QStringLiteral("toolbox"), QStringLiteral("%1, %2").arg(libraryPath).arg(c.toolboxBitmap));
        v.insert(QStringLiteral("typelib"), typeLibId);
        v.insert(QStringLiteral("version"), version);
        file.setSection(classSection(c.clsid), v);
        file.setSection(progIdSection(c.progId), {{QStringLiteral("class"), GuidText::toText(c.clsid)}});
    }

    RegistryFile::Values lib;
    lib.insert(QStringLiteral("name"), r.typeLibName);
    lib.insert(QStringLiteral("description"), r.typeLibDescription);
    lib.insert(QStringLiteral("file"), libraryPath);
    lib.insert(QStringLiteral("flags"), r.typeLibControl ? QStringLiteral("control") : QString());
    file.setSection(typeLibSection(r.typeLibId, r.typeLibMajor, r.typeLibMinor), lib);

    for (const InterfaceRegistration &i : r.interfaces) {
        file.setSection(interfaceSection(i.id),
                        {{QStringLiteral("name"), i.name},
                         {QStringLiteral("typelib"), typeLibId},
                         {QStringLiteral("version"), version}});
    }
    file.save(path);
}

void ComponentRegistry::unregisterServer(const ServerRegistration &r)
{
    const QString path = writeFile();
    RegistryFile file = RegistryFile::load(path);
    const QString typeLibId = GuidText::toText(r.typeLibId);
    bool changed = false;

    for (const ClassRegistration &c : r.classes) {
        changed |= file.removeSection(classSection(c.clsid));
        // Leave a ProgID that another class has taken over since.
        const QString progId = progIdSection(c.progId);
        if (file.value(progId, QStringLiteral("class")) == GuidText::toText(c.clsid))
            changed |= file.removeSection(progId);
    }
    changed |= file.removeSection(typeLibSection(r.typeLibId, r.typeLibMajor, r.typeLibMinor));
    for (const InterfaceRegistration &i : r.interfaces) {
        const QString section = interfaceSection(i.id);
        if (file.value(section, QStringLiteral("typelib")) == typeLibId)
            changed |= file.removeSection(section);
    }
    if (changed)
        file.save(path);
}
