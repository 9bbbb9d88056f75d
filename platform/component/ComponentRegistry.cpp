// SPDX-License-Identifier: MIT
// The two registry layers, each a JSON file of classes, ProgIDs and type libraries.
#include "ComponentRegistry.h"

#include "Failure.h"
#include "TextFile.h"

#include <QDir>
#include <QJsonDocument>
#include <QSaveFile>
#include <QStandardPaths>

#include <dlfcn.h>

#include <new>

#ifndef ZNDR_MACHINE_REGISTRY
#define ZNDR_MACHINE_REGISTRY ""
#endif

namespace {

constexpr qint64 MaximumSize = 1024 * 1024;
const QString Classes = QStringLiteral("classes");
const QString ProgIds = QStringLiteral("progIds");
const QString TypeLibs = QStringLiteral("typeLibs");

QString g_machineOverride;
ComponentRegistry::Scope g_scope = ComponentRegistry::Scope::User;
QString g_lastError;

QString writeFile()
{
    return g_scope == ComponentRegistry::Scope::Machine ? ComponentRegistry::machineFile() : ComponentRegistry::userFile();
}

// Absolute, canonical path of the library file that holds `address`.
QString libraryPathOf(const void *address)
{
    Dl_info info{};
    if (!dladdr(address, &info) || !info.dli_fname || !*info.dli_fname)
        throw Failure(QStringLiteral("登録するライブラリ ファイルがわかりません。"));
    const QString path = QFileInfo(QFile::decodeName(info.dli_fname)).canonicalFilePath();
    if (path.isEmpty())
        throw Failure(QStringLiteral("ライブラリ ファイル %1 が見つかりません。").arg(QFile::decodeName(info.dli_fname)));
    return path;
}

// Sets layer[group][key] to value; true when that changed anything.
bool put(QJsonObject &layer, const QString &group, const QString &key, const QJsonValue &value)
{
    QJsonObject entries = layer.value(group).toObject();
    if (entries.value(key) == value)
        return false;
    entries.insert(key, value);
    layer.insert(group, entries);
    return true;
}

bool take(QJsonObject &layer, const QString &group, const QString &key)
{
    QJsonObject entries = layer.value(group).toObject();
    if (!entries.contains(key))
        return false;
    entries.remove(key);
    if (entries.isEmpty())
        layer.remove(group);
    else
        layer.insert(group, entries);
    return true;
}

void save(const QJsonObject &layer, const QString &path)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        throw Failure(QStringLiteral("コンポーネント レジストリのフォルダー %1 を作れません。").arg(folder));
    QSaveFile file(path);
    const QByteArray bytes = QJsonDocument(layer).toJson();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw Failure(QStringLiteral("コンポーネント レジストリ %1 に書き込めません: %2").arg(path, file.errorString()));
}

Failure damaged(const QString &origin, const QString &why)
{
    return Failure(QStringLiteral("コンポーネント レジストリ %1 は壊れています: %2").arg(origin, why));
}

template<typename Step>
Component::Result guarded(Step step)
{
    try {
        step();
        g_lastError.clear();
        return Component::Results::Ok;
    } catch (const Failure &failure) {
        g_lastError = failure.message();
        return Component::Results::RegistrationFailed;
    } catch (const std::bad_alloc &) {
        g_lastError = QStringLiteral("メモリが不足しています。");
        return Component::Results::OutOfMemory;
    } catch (const std::exception &e) {
        g_lastError = QString::fromLocal8Bit(e.what());
        return Component::Results::Fail;
    }
}

} // namespace

QString ComponentRegistry::userFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/zndr/components.json");
}

QString ComponentRegistry::machineFile()
{
    if (!g_machineOverride.isEmpty())
        return g_machineOverride;
    if (const QString fixed = QStringLiteral(ZNDR_MACHINE_REGISTRY); !fixed.isEmpty())
        return fixed;
    // Beside this library, so that a build tree, an installed copy and a relocated
    // package each have their own machine-wide layer.
    Dl_info info{};
    if (dladdr(reinterpret_cast<void *>(&ComponentRegistry::machineFile), &info) && info.dli_fname)
        return QFileInfo(QFile::decodeName(info.dli_fname)).canonicalPath() + QStringLiteral("/components.json");
    return QString();
}

void ComponentRegistry::setMachineFile(const QString &path)
{
    g_machineOverride = path;
}

void ComponentRegistry::setWriteScope(Scope scope)
{
    g_scope = scope;
}

QJsonObject ComponentRegistry::parse(const QByteArray &bytes, const QString &origin)
{
    if (!TextFile::decode(bytes))
        throw damaged(origin, QStringLiteral("UTF-8 のテキストではありません。"));
    if (bytes.trimmed().isEmpty())
        return {};
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        throw damaged(origin, QStringLiteral("%1 バイト目: %2").arg(error.offset + 1).arg(error.errorString()));
    if (!document.isObject())
        throw damaged(origin, QStringLiteral("オブジェクトではありません。"));
    const QJsonObject layer = document.object();
    for (const QString &group : {Classes, ProgIds, TypeLibs}) {
        if (layer.contains(group) && !layer.value(group).isObject())
            throw damaged(origin, QStringLiteral("\"%1\" がオブジェクトではありません。").arg(group));
    }
    // What creation reads must have the shape it expects.
    const QJsonObject classes = layer.value(Classes).toObject();
    for (auto it = classes.begin(); it != classes.end(); ++it) {
        const QJsonObject entry = it.value().toObject();
        if (!it.value().isObject() || !entry.value(QStringLiteral("server")).isString()
            || !entry.value(QStringLiteral("threadingModel")).isString())
            throw damaged(origin, QStringLiteral("クラス %1 の項目が正しくありません。").arg(it.key()));
    }
    return layer;
}

QJsonObject ComponentRegistry::load(const QString &path)
{
    QByteArray bytes;
    switch (TextFile::read(path, MaximumSize, bytes)) {
    case TextFile::Problem::None:
        return parse(bytes, path);
    case TextFile::Problem::Missing:
        return {};
    case TextFile::Problem::TooLarge:
        throw Failure(QStringLiteral("コンポーネント レジストリ %1 は大きすぎます。").arg(path));
    default:
        throw Failure(QStringLiteral("コンポーネント レジストリ %1 を読めません。").arg(path));
    }
}

ComponentRegistry::Server ComponentRegistry::findServer(const QUuid &clsid)
{
    const QString id = Component::idText(clsid);
    QStringList gone;
    for (const QString &path : {userFile(), machineFile()}) {
        const QJsonObject entry = load(path).value(Classes).toObject().value(id).toObject();
        if (entry.isEmpty())
            continue;
        const QString library = entry.value(QStringLiteral("server")).toString();
        // A copy that was moved or deleted leaves its entry behind: the next layer may know better.
        if (QDir::isAbsolutePath(library) && !QFileInfo::exists(library)) {
            gone.append(library);
            continue;
        }
        return {library, entry.value(QStringLiteral("threadingModel")).toString()};
    }
    if (!gone.isEmpty())
        throw Failure(QStringLiteral("クラス %1 のライブラリ ファイル %2 がありません。").arg(id, gone.join(QStringLiteral("、"))));
    throw Failure(QStringLiteral("クラス %1 は登録されていません。").arg(id));
}

Component::Result ComponentRegistry::registerLibrary(const ServerRegistration &r, const void *addressInLibrary)
{
    return guarded([&] {
        const QString library = libraryPathOf(addressInLibrary);
        const QString path = writeFile();
        QJsonObject layer = load(path);
        const QString clsid = Component::idText(r.clsid);
        const QString typeLib = Component::idText(r.typeLibId);
        const QJsonObject entry{
            {QStringLiteral("progId"), r.progId},
            {QStringLiteral("server"), library},
            {QStringLiteral("threadingModel"), r.threadingModel},
            {QStringLiteral("control"), r.control},
            {QStringLiteral("miscStatus"), qint64(r.miscStatus)},
            {QStringLiteral("toolboxBitmap"), r.toolboxBitmap},
            {QStringLiteral("typeLib"), typeLib},
            {QStringLiteral("version"), r.typeLibVersion},
        };
        const QJsonObject typeLibEntry{
            {QStringLiteral("name"), r.typeLibName},
            {QStringLiteral("description"), r.typeLibDescription},
            {QStringLiteral("version"), r.typeLibVersion},
            {QStringLiteral("file"), library},
            {QStringLiteral("control"), r.control},
        };
        bool changed = put(layer, Classes, clsid, entry);
        changed |= put(layer, ProgIds, r.progId, clsid);
        changed |= put(layer, TypeLibs, typeLib, typeLibEntry);
        if (changed)
            save(layer, path);
    });
}

Component::Result ComponentRegistry::unregisterLibrary(const ServerRegistration &r)
{
    return guarded([&] {
        const QString path = writeFile();
        QJsonObject layer = load(path);
        const QString clsid = Component::idText(r.clsid);
        bool changed = take(layer, Classes, clsid);
        // Leave a ProgID that another class has taken over since.
        if (layer.value(ProgIds).toObject().value(r.progId).toString() == clsid)
            changed |= take(layer, ProgIds, r.progId);
        changed |= take(layer, TypeLibs, Component::idText(r.typeLibId));
        if (changed)
            save(layer, path);
    });
}

QString ComponentRegistry::lastError()
{
    return g_lastError;
}
