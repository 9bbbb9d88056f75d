// SPDX-License-Identifier: MIT
#include "SettingsStore.h"

#include "Failure.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringDecoder>
#include <QStringList>

namespace {
QString configFolder()
{
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
        return xdg;
    return QDir::homePath() + QStringLiteral("/.config");
}

QString textOf(const QVariant &value)
{
    // An unquoted value with commas, written by hand or by another program, parses as a list.
    if (value.metaType().id() == QMetaType::QStringList)
        return value.toStringList().join(QStringLiteral(", "));
    return value.toString();
}

// Keeps a copy of a file the store cannot rewrite without loss, beside it.
void keepUnreadableCopy(const QString &path)
{
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmsszzz"));
    const QString copy = path + QStringLiteral(".unreadable-") + stamp;
    if (!QFile::copy(path, copy))
        throw Failure(QStringLiteral("設定ファイル %1 は壊れています。その内容を %2 に保存できないため、書き込みを中止しました。")
                          .arg(path, copy));
}
}

QString SettingsStore::filePath(const QString &appName)
{
    return configFolder() + QLatin1Char('/') + appName + QStringLiteral(".ini");
}

bool SettingsStore::holdsUnreadableContent(const QByteArray &content)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(content);
    if (decoder.hasError() || text.contains(QChar(0)))
        return true;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty())
            continue;
        const bool section = line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))
                             && line.indexOf(QLatin1Char(']')) == line.size() - 1;
        // Comments and lines without a key are dropped when the file is rewritten.
        if (!section && (line.startsWith(QLatin1Char(';')) || !line.contains(QLatin1Char('='))))
            return true;
    }
    return false;
}

QString SettingsStore::GetSetting(const QString &appName, const QString &section, const QString &key)
{
    if (appName.isEmpty() || section.isEmpty())
        return QString();
    const QString path = filePath(appName);
    const QFileInfo info(path);
    if (info.exists() && (!info.isFile() || !info.isReadable()))
        throw Failure(QStringLiteral("設定ファイル %1 を読めません。").arg(path));

    QSettings settings(path, QSettings::IniFormat);
    if (settings.status() == QSettings::AccessError)
        throw Failure(QStringLiteral("設定ファイル %1 を読めません。").arg(path));
    settings.beginGroup(section);
    return textOf(settings.value(key));
}

void SettingsStore::SaveSetting(const QString &appName, const QString &section, const QString &key,
                                const QString &value)
{
    SaveSettings(appName, section, {{key, value}});
}

void SettingsStore::SaveSettings(const QString &appName, const QString &section,
                                 const QList<std::pair<QString, QString>> &keysAndValues)
{
    if (appName.isEmpty() || section.isEmpty())
        throw Failure(QStringLiteral("設定の名前が空のため、%1 を保存できません。")
                          .arg(keysAndValues.isEmpty() ? QString() : keysAndValues.first().first));
    const QString path = filePath(appName);
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        throw Failure(QStringLiteral("設定フォルダー %1 を作成できません。").arg(QFileInfo(path).absolutePath()));

    QFile existing(path);
    if (existing.exists()) {
        if (!existing.open(QIODevice::ReadOnly))
            throw Failure(QStringLiteral("設定ファイル %1 を読めません。").arg(path));
        if (holdsUnreadableContent(existing.readAll()))
            keepUnreadableCopy(path);
        existing.close();
    }

    QSettings settings(path, QSettings::IniFormat);
    settings.beginGroup(section);
    for (const auto &[key, value] : keysAndValues)
        settings.setValue(key, value);
    settings.endGroup();
    settings.sync();
    if (settings.status() == QSettings::AccessError)
        throw Failure(QStringLiteral("設定ファイル %1 に書き込めません。").arg(path));
}
