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
#include <QTemporaryFile>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
void removeOwnerlessLock(const QString &lockPath)
{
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

// The system's reason for a failed write, in the words a player reads.
QString reasonText(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
        return QStringLiteral("書き込みが許可されていません");
    case EROFS:
        return QStringLiteral("読み取り専用のファイルシステムです");
    case ENOSPC:
        return QStringLiteral("ディスクの空き容量がありません");
    case EDQUOT:
        return QStringLiteral("ディスクの使用量が上限に達しています");
    case ENOTDIR:
        return QStringLiteral("途中にフォルダーではないファイルがあります");
    case 0:
        return QStringLiteral("原因はわかりません");
    default:
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

Failure writeFailure(const QString &path, int error)
{
    return Failure(QStringLiteral("設定ファイルに書き込めません（%1）。\n%2").arg(reasonText(error), path));
}

// Makes the folder and those above it that are missing; returns the errno of the first that
// cannot be made, or 0.
int makeFolder(const QString &folder)
{
    if (QFileInfo(folder).isDir())
        return 0;
    QString current;
    const QStringList parts = QDir::cleanPath(QFileInfo(folder).absoluteFilePath()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        current += QLatin1Char('/') + part;
        const QByteArray name = QFile::encodeName(current);
        if (::mkdir(name.constData(), 0777) == 0)
            continue;
        const int error = errno;
        struct stat info;
        if (::stat(name.constData(), &info) != 0)
            return error;
        if (!S_ISDIR(info.st_mode))
            return ENOTDIR;
    }
    return 0;
}

// Why a write of about `size` bytes to the file fails: the errno of the first of its steps that
// fails here, or 0 when none does.
int writeError(const QString &path, qint64 size)
{
    const QByteArray file = QFile::encodeName(path);
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    // The new file is made beside the old one and takes its place, so both must be writable.
    if (::faccessat(AT_FDCWD, folder.constData(), W_OK | X_OK, AT_EACCESS) != 0)
        return errno;
    if (::faccessat(AT_FDCWD, file.constData(), W_OK, AT_EACCESS) != 0 && errno != ENOENT)
        return errno;
    // Room for the new file.
    QByteArray probe = file + ".space-XXXXXX";
    const int fd = ::mkstemp(probe.data());
    if (fd < 0)
        return errno;
    int error = 0;
    const QByteArray block(4096, '\0');
    for (qint64 left = size + block.size(); left > 0 && error == 0; left -= block.size()) {
        if (::write(fd, block.constData(), block.size()) < 0)
            error = errno;
    }
    if (::close(fd) != 0 && error == 0)
        error = errno;
    ::unlink(probe.constData());
    return error;
}

// One key of the file's bytes. QSettings takes a file whose size and time stamp look unchanged
// for the copy it read before, and another program's write within one tick of the file
// system's clock can look so; a fresh file name is always read. Without a temporary folder,
// the file itself is read.
QString storedValue(const QString &path, const QByteArray &content, const QString &section, const QString &key)
{
    if (content.isEmpty())
        return QString();
    QTemporaryFile copy;
    const bool copied = copy.open() && copy.write(content) == content.size() && copy.flush();
    QSettings settings(copied ? copy.fileName() : path, QSettings::IniFormat);
    settings.beginGroup(section);
    return textOf(settings.value(key));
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
    SaveSettingsIf(appName, section, QString(), nullptr, keysAndValues);
}

bool SettingsStore::SaveSettingsIf(const QString &appName, const QString &section, const QString &key,
                                   const std::function<bool(const QString &)> &holds,
                                   const QList<std::pair<QString, QString>> &keysAndValues)
{
    if (appName.isEmpty() || section.isEmpty())
        throw Failure(QStringLiteral("設定の名前が空のため、%1 を保存できません。")
                          .arg(keysAndValues.isEmpty() ? QString() : keysAndValues.first().first));
    const QString path = filePath(appName);
    const QString folder = QFileInfo(path).absolutePath();
    if (const int error = makeFolder(folder))
        throw Failure(QStringLiteral("設定ファイルのフォルダーを作成できないため、設定ファイルに書き込めません（%1）。\n%2")
                          .arg(reasonText(error), path));

    // Opening a pipe or a device would wait or read without end; a link to nothing would be
    // replaced by a file.
    const QFileInfo info(path);
    if ((info.exists() || info.isSymLink()) && !info.isFile())
        throw Failure(QStringLiteral("設定ファイルに書き込めません（通常のファイルではありません）。\n%1").arg(path));

    // QSettings locks the file only while it writes; this lock also covers the reading and the
    // test before the write. Every write of the store takes it.
    const QString lockPath = path + QStringLiteral(".write-lock");
    removeOwnerlessLock(lockPath);
    removeOwnerlessLock(path + QStringLiteral(".lock"));
    QLockFile lock(lockPath);
    if (!lock.tryLock(10000)) {
        if (lock.error() == QLockFile::LockFailedError)
            throw Failure(QStringLiteral("設定ファイルに書き込めません（別のプログラムが書き込み中です）。\n%1").arg(path));
        throw writeFailure(path, writeError(path, QFileInfo(path).size()));
    }

    QByteArray content;
    QFile existing(path);
    if (existing.exists()) {
        if (!existing.open(QIODevice::ReadOnly))
            throw Failure(QStringLiteral("設定ファイル %1 を読めません。").arg(path));
        content = existing.readAll();
        existing.close();
    }
    if (holds && !holds(storedValue(path, content, section, key)))
        return false;
    if (!content.isEmpty() && holdsUnreadableContent(content))
        keepUnreadableCopy(path);

    QSettings settings(path, QSettings::IniFormat);
    settings.beginGroup(section);
    qint64 size = content.size();
    for (const auto &[name, value] : keysAndValues) {
        settings.setValue(name, value);
        size += 3 * (name.size() + value.size()) + 8;
    }
    settings.endGroup();
    settings.sync();
    if (settings.status() == QSettings::AccessError)
        throw writeFailure(path, writeError(path, size));
    return true;
}
