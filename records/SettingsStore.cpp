// SPDX-License-Identifier: MIT
#include "SettingsStore.h"

#include "Failure.h"
#include "TextFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSet>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <QThread>

namespace {
QString configFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

QString textOf(const QVariant &value)
{
    // An unquoted value with commas, written by hand or by another program, parses as a list.
    if (value.metaType().id() == QMetaType::QStringList)
        return value.toStringList().join(QStringLiteral(", "));
    return value.toString();
}

// True when the value reads back as it stands: the forms the store writes itself, and plain
// text. A continued line, an open or stray quote, a comment after the value, an unknown escape
// or another program's typed value would lose text when the file is rewritten.
bool isLosslessValue(const QString &value)
{
    if (value.startsWith(QLatin1Char('@')) && !value.startsWith(QLatin1String("@@")))
        return false;
    int quotes = 0;
    qsizetype lastQuote = -1;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c == QLatin1Char('\\')) {
            if (++i == value.size()
                || !QStringView(u"\\\"'?abfnrtvx01234567").contains(value.at(i)))
                return false;
        } else if (c == QLatin1Char('"')) {
            ++quotes;
            lastQuote = i;
        } else if (c == QLatin1Char(';') && quotes % 2 == 0) {
            return false;
        }
    }
    return quotes == 0 || (quotes == 2 && value.startsWith(QLatin1Char('"')) && lastQuote == value.size() - 1);
}

// A writer killed while taking the lock leaves a lock file that names no owner; the store's lock
// would then hold every later writer off until the file is half a minute old. A live writer
// names itself within microseconds of making the file, so an ownerless one soon counts as stale.
void removeOwnerlessLock(const QString &path)
{
    const QString lockPath = path + QStringLiteral(".lock");
    QLockFile lock(lockPath);
    for (int wait = 0; wait < 10; ++wait) {
        const QFileInfo info(lockPath);
        qint64 pid = 0;
        QString host, application;
        if (!info.exists() || lock.getLockInfo(&pid, &host, &application))
            return;
        if (qAbs(info.lastModified().msecsTo(QDateTime::currentDateTime())) >= 200) {
            lock.removeStaleLockFile();
            return;
        }
        QThread::msleep(25);
    }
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
    const auto text = TextFile::decode(content);
    if (!text)
        return true;
    const QStringList lines = text->split(QLatin1Char('\n'));
    QString section;
    QSet<QString> keys;
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty())
            continue;
        const bool header = line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))
                            && line.indexOf(QLatin1Char(']')) == line.size() - 1;
        if (header) {
            section = line;
            continue;
        }
        // Comments and lines without a key are dropped when the file is rewritten.
        if (line.startsWith(QLatin1Char(';')) || !line.contains(QLatin1Char('=')))
            return true;
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // A key given twice keeps only its last value.
        const QString key = QString::fromUtf8(QByteArray::fromPercentEncoding(line.left(equals).trimmed().toUtf8()))
                                .replace(QLatin1Char('\\'), QLatin1Char('/'));
        const QString id = section + QChar(0) + key;
        if (keys.contains(id))
            return true;
        keys.insert(id);
        if (!isLosslessValue(line.mid(equals + 1).trimmed()))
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
        // Opening a pipe or a device would wait or read without end.
        if (!QFileInfo(path).isFile() || !existing.open(QIODevice::ReadOnly))
            throw Failure(QStringLiteral("設定ファイル %1 を読めません。").arg(path));
        if (holdsUnreadableContent(existing.readAll()))
            keepUnreadableCopy(path);
        existing.close();
    }

    removeOwnerlessLock(path);
    QSettings settings(path, QSettings::IniFormat);
    settings.beginGroup(section);
    for (const auto &[key, value] : keysAndValues)
        settings.setValue(key, value);
    settings.endGroup();
    settings.sync();
    if (settings.status() == QSettings::AccessError)
        throw Failure(QStringLiteral("設定ファイル %1 に書き込めません。").arg(path));
}
