// SPDX-License-Identifier: MIT
// The two registry layers, each a JSON file of classes, ProgIDs and type libraries.
#include "ComponentRegistry.h"

#include "ComponentInterface.h"
#include "JsonText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringDecoder>

#include <dlfcn.h>

#ifndef ZNDR_MACHINE_REGISTRY
#define ZNDR_MACHINE_REGISTRY ""
#endif

using Component::fail;

namespace {

constexpr qint64 MaximumSize = 1024 * 1024;
const QString Classes = QStringLiteral("classes");

QString g_machineOverride;
bool g_writeMachine = false;

QString writeFile()
{
    return g_writeMachine ? ComponentRegistry::machineFile() : ComponentRegistry::userFile();
}

Q_DECL_COLD_FUNCTION void damaged(const QString &origin, const QString &why)
{
    fail(QStringLiteral("コンポーネント レジストリ %1 は壊れています: %2").arg(origin, why));
}

// The bytes of a layer, checked; empty for a file that is not there.
QByteArray read(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    QFile file(path);
    // A pipe or a device would block the open or never end.
    if (!info.isFile() || !file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("コンポーネント レジストリ %1 を読めません。").arg(path));
    const QByteArray bytes = file.read(MaximumSize + 1);
    if (bytes.size() > MaximumSize)
        fail(QStringLiteral("コンポーネント レジストリ %1 は大きすぎます。").arg(path));
    ComponentRegistry::parse(bytes, path);
    return bytes;
}

void write(const QString &path, const QByteArray &bytes)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        fail(QStringLiteral("コンポーネント レジストリのフォルダー %1 を作れません。").arg(folder));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        fail(QStringLiteral("コンポーネント レジストリ %1 に書き込めません: %2").arg(path, file.errorString()));
}

} // namespace

QString ComponentRegistry::key(const QUuid &id)
{
    return id.toString(QUuid::WithBraces).toUpper();
}

QString ComponentRegistry::libraryFile(const void *address)
{
    // A name that does not read as UTF-8 cannot be named here, and a guess would be wrong.
    Dl_info info{};
    if (!dladdr(address, &info) || !info.dli_fname || !*info.dli_fname)
        fail(QStringLiteral("ライブラリ ファイルの場所がわかりません。"));
    const QString name = QFile::decodeName(info.dli_fname);
    if (QFile::encodeName(name) != info.dli_fname)
        fail(QStringLiteral("ライブラリ ファイル %1 の名前は UTF-8 で表せないため、使えません。").arg(name));
    const QString path = QFileInfo(name).canonicalFilePath();
    if (path.isEmpty())
        fail(QStringLiteral("ライブラリ ファイル %1 が見つかりません。").arg(name));
    return path;
}

QString ComponentRegistry::userFile()
{
    QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // The XDG rules say a relative XDG_CONFIG_HOME is ignored.
    if (!QDir::isAbsolutePath(config))
        config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/zndr/components.json");
}

QString ComponentRegistry::machineFile()
{
    if (!g_machineOverride.isEmpty())
        return g_machineOverride;
    if (const QString fixed = QStringLiteral(ZNDR_MACHINE_REGISTRY); !fixed.isEmpty())
        return fixed;
    // Beside this library, so that a build tree, an installed copy and a relocated
    // package each have their own machine-wide layer.
    return QFileInfo(libraryFile(reinterpret_cast<const void *>(&ComponentRegistry::machineFile))).path()
        + QStringLiteral("/components.json");
}

void ComponentRegistry::setMachineFile(const QString &path)
{
    g_machineOverride = path;
}

void ComponentRegistry::setWriteMachine(bool machine)
{
    g_writeMachine = machine;
}

QJsonObject ComponentRegistry::parse(const QByteArray &bytes, const QString &origin)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    if (utf8.hasError() || text.contains(QChar(0)))
        damaged(origin, QStringLiteral("UTF-8 のテキストではありません。"));
    if (bytes.trimmed().isEmpty())
        return {};
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        damaged(origin, QStringLiteral("%1 バイト目: %2").arg(error.offset + 1).arg(error.errorString()));
    if (!document.isObject())
        damaged(origin, QStringLiteral("オブジェクトではありません。"));
    const QJsonObject layer = document.object();
    for (const QString &group : {Classes, QStringLiteral("progIds"), QStringLiteral("typeLibs")}) {
        if (layer.contains(group) && !layer.value(group).isObject())
            damaged(origin, QStringLiteral("\"%1\" がオブジェクトではありません。").arg(group));
    }
    // What creation reads must have the shape it expects.
    const QJsonObject classes = layer.value(Classes).toObject();
    for (auto it = classes.begin(); it != classes.end(); ++it) {
        const QJsonObject entry = it.value().toObject();
        if (!it.value().isObject() || !entry.value(QStringLiteral("server")).isString()
            || !entry.value(QStringLiteral("threadingModel")).isString())
            damaged(origin, QStringLiteral("クラス %1 の項目が正しくありません。").arg(it.key()));
    }
    return layer;
}

QJsonObject ComponentRegistry::load(const QString &path)
{
    return parse(read(path), path);
}

QString ComponentRegistry::findServer(const QUuid &clsid)
{
    const QString id = key(clsid);
    QStringList gone;
    for (int layer = 0; layer < 2; ++layer) {
        // The machine-wide layer is looked for only when the user's has no answer.
        const QString path = layer == 0 ? userFile() : machineFile();
        const QJsonObject entry = load(path).value(Classes).toObject().value(id).toObject();
        if (entry.isEmpty())
            continue;
        const QString library = entry.value(QStringLiteral("server")).toString();
        if (library.isEmpty())
            fail(QStringLiteral("レジストリにはクラス %1 のライブラリ ファイルがありません。").arg(id));
        // A copy that was moved or deleted leaves its entry behind: the next layer may know better.
        if (QDir::isAbsolutePath(library) && !QFileInfo::exists(library)) {
            gone.append(library);
            continue;
        }
        const QString model = entry.value(QStringLiteral("threadingModel")).toString();
        if (!model.isEmpty() && model != QLatin1String("Apartment"))
            fail(QStringLiteral("クラス %1 のスレッド モデル \"%2\" には対応していません。").arg(id, model));
        return library;
    }
    if (!gone.isEmpty())
        fail(QStringLiteral("クラス %1 のライブラリ ファイル %2 がありません。").arg(id, gone.join(QStringLiteral("、"))));
    fail(QStringLiteral("クラス %1 は登録されていません。").arg(id));
}

void ComponentRegistry::registerServer(const QJsonObject &entries)
{
    const QString path = writeFile();
    const QByteArray bytes = read(path);
    const QByteArray text = JsonText::merge(bytes, entries);
    if (text != bytes)
        write(path, text);
}

void ComponentRegistry::unregisterServer(const QJsonObject &entries)
{
    const QString path = writeFile();
    const QByteArray bytes = read(path);
    const QJsonObject layer = parse(bytes, path);
    QByteArray text = bytes;
    for (auto group = entries.begin(); group != entries.end(); ++group) {
        const QJsonObject mine = group->toObject();
        for (auto it = mine.begin(); it != mine.end(); ++it) {
            // A ProgID that another class has taken over since stays.
            if (it->isObject() || layer.value(group.key()).toObject().value(it.key()) == *it)
                text = JsonText::remove(text, group.key(), it.key());
        }
    }
    if (text != bytes)
        write(path, text);
}
