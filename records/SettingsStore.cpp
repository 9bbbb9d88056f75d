// SPDX-License-Identifier: MIT
#include "SettingsStore.h"

#include "Failure.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QSet>
#include <QSettings>
#include <QStandardPaths>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {
// No write keeps the window waiting longer than this for a lock.
constexpr int LockWaitMs = 2000;

struct Descriptor
{
    int fd;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

QString textOf(const QVariant &value)
{
    // An unquoted value with commas, written by hand or by another program, parses as a list.
    if (value.metaType().id() == QMetaType::QStringList)
        return value.toStringList().join(QStringLiteral(", "));
    return value.toString();
}

// True when QSettings reads the value as it stands: plain text and the forms it writes itself.
// A continued line, a stray quote, a comment after the value, an unknown escape or another
// program's typed value would lose text when the file is rewritten.
bool readsAsWritten(QByteArrayView value)
{
    if (value.startsWith('@') && !value.startsWith("@@"))
        return false;
    qsizetype quotes = 0, lastQuote = -1;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == '\\') {
            if (++i == value.size() || !std::strchr("\\\"'?abfnrtvx01234567", value[i]))
                return false;
        } else if (value[i] == '"') {
            lastQuote = i;
            ++quotes;
        } else if (value[i] == ';' && quotes % 2 == 0) {
            return false;
        }
    }
    return quotes == 0 || (quotes == 2 && value.startsWith('"') && lastQuote == value.size() - 1);
}

// True when a rewrite keeps all the file holds: UTF-8 lines that are section headers or keys
// given once, with values QSettings reads as they stand. Comments and other lines are dropped.
bool rewritesWhole(QByteArrayView bytes)
{
    if (!bytes.isValidUtf8() || bytes.contains('\0'))
        return false;
    QSet<QByteArray> keys;
    QByteArray section;
    for (qsizetype start = 0, end; start < bytes.size(); start = end + 1) {
        end = bytes.indexOf('\n', start);
        const QByteArrayView line = bytes.sliced(start, (end < 0 ? (end = bytes.size()) : end) - start).trimmed();
        const qsizetype equals = line.indexOf('=');
        if (line.startsWith('[') && line.indexOf(']') == line.size() - 1) {
            section = line.toByteArray();
        } else if (!line.isEmpty()) {
            QByteArray key = line.first(qMax(equals, 0)).trimmed().toByteArray();
            if (key.contains('%') || key.contains('\\'))
                key = QByteArray::fromPercentEncoding(key).replace('\\', '/');
            const qsizetype known = keys.size();
            keys.insert(section + '\0' + key);
            if (equals < 0 || line.startsWith(';') || line.startsWith('[') || keys.size() == known
                || !readsAsWritten(line.sliced(equals + 1).trimmed()))
                return false;
        }
    }
    return true;
}

// Why a write of about `needed` bytes fails, as the file system tells it: an errno, or 0.
int writeError(const QString &path, qint64 needed)
{
    // Through a link the new file is made beside the link's target, and takes its place.
    const QString target = QFileInfo(path).canonicalFilePath().isEmpty() ? path : QFileInfo(path).canonicalFilePath();
    const QByteArray file = QFile::encodeName(target), folder = QFile::encodeName(QFileInfo(target).absolutePath());
    struct statvfs fs;
    const bool known = ::statvfs(folder.constData(), &fs) == 0;
    if (known && (fs.f_flag & ST_RDONLY))
        return EROFS;
    if (::faccessat(AT_FDCWD, folder.constData(), W_OK | X_OK, AT_EACCESS) != 0
        || (::faccessat(AT_FDCWD, file.constData(), W_OK, AT_EACCESS) != 0 && errno != ENOENT))
        return errno;
    return known && qint64(fs.f_bavail) * qint64(fs.f_frsize) < needed ? ENOSPC : 0;
}

Failure writeFailure(const QString &path, const QString &reason)
{
    return Failure(QStringLiteral("設定ファイルに書き込めません（%1）。\n%2").arg(reason, path));
}

Failure writeFailure(const QString &path, int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
        return writeFailure(path, QStringLiteral("書き込みが許可されていません"));
    case EROFS:
        return writeFailure(path, QStringLiteral("読み取り専用のファイルシステムです"));
    case ENOSPC:
        return writeFailure(path, QStringLiteral("ディスクの空き容量がありません"));
    case EEXIST:
    case ENOTDIR:
        return writeFailure(path, QStringLiteral("途中にフォルダーではないファイルがあります"));
    case 0:
        return writeFailure(path, QStringLiteral("原因はわかりません"));
    }
    return writeFailure(path, QString::fromLocal8Bit(std::strerror(error)));
}

// QSettings takes its own lock for the write and waits on it without end. Taking it first, with
// the time left, bounds that wait: the write then finds it free. A lock older than a second that
// no running program holds counts as stale; one still there after the wait is named.
void awaitSettingsLock(const QString &path, const QDeadlineTimer &deadline, qint64 needed)
{
    const QString lockPath = path + QStringLiteral(".lock");
    const QFileInfo info(lockPath);
    QLockFile lock(lockPath);
    lock.setStaleLockTime(1000);
    if ((info.exists() || info.isSymLink()) && !info.isFile())
        throw writeFailure(path, QStringLiteral("ロックファイル %1 を削除できません").arg(lockPath));
    if (lock.tryLock(qMax<qint64>(deadline.remainingTime(), 0))) {
        lock.unlock();
        return;
    }
    if (lock.error() != QLockFile::LockFailedError)
        throw writeFailure(path, writeError(path, needed));
    // A holder that runs keeps a lock of the system on the file.
    const Descriptor held{::open(QFile::encodeName(lockPath).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    if (held.fd >= 0 && ::flock(held.fd, LOCK_EX | LOCK_NB) != 0)
        throw writeFailure(path, QStringLiteral("別のプログラムが書き込み中です"));
    throw writeFailure(path, QStringLiteral("ロックファイル %1 を削除できません").arg(lockPath));
}

bool write(const QString &path, const QString &section, const QList<std::pair<QString, QString>> &values,
           const QString &key, const std::function<bool(const QString &)> &holds, QString &keptCopy)
{
    qint64 needed = QFileInfo(path).size();
    for (const auto &[name, value] : values)
        needed += name.toUtf8().size() + value.toUtf8().size() + 2;
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        throw writeFailure(path, errno);
    // Opening a pipe or a device would wait or read without end; a link to nothing would be
    // replaced by a file.
    const QFileInfo info(path);
    if ((info.exists() || info.isSymLink()) && !info.isFile())
        throw writeFailure(path, QStringLiteral("通常のファイルではありません"));

    // Every writer of the store holds this lock on the folder from its test to its write. The
    // system drops it with the process, so a writer that is killed leaves nothing behind.
    QDeadlineTimer deadline(LockWaitMs);
    const Descriptor folder{::open(QFile::encodeName(info.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    while (::flock(folder.fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        if (deadline.hasExpired())
            throw writeFailure(path, QStringLiteral("別のプログラムが書き込み中です"));
        QThread::msleep(10);
    }
    awaitSettingsLock(path, deadline, needed);

    QSettings settings(path, QSettings::IniFormat);
    settings.beginGroup(section);
    if (holds && !holds(textOf(settings.value(key))))
        return false;
    QFile file(path);
    if (file.exists() && !file.open(QIODevice::ReadOnly))
        throw Failure(QStringLiteral("設定ファイル %1 を読めません。").arg(path));
    if (!rewritesWhole(file.readAll())) {
        keptCopy = path + QStringLiteral(".unreadable-") + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmsszzz"));
        if (!QFile::copy(path, keptCopy))
            throw Failure(QStringLiteral("設定ファイル %1 は壊れています。その内容を %2 に保存できないため、書き込みを中止しました。")
                              .arg(path, keptCopy));
    }
    for (const auto &[name, value] : values)
        settings.setValue(name, value);
    settings.sync();
    if (settings.status() == QSettings::AccessError)
        throw writeFailure(path, writeError(path, needed));
    return true;
}
}

QString SettingsStore::filePath(const QString &appName)
{
    // The XDG rules ignore a relative XDG_CONFIG_HOME.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return (QDir::isAbsolutePath(folder) ? folder : QDir::homePath() + QStringLiteral("/.config")) + QLatin1Char('/')
           + appName + QStringLiteral(".ini");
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

bool SettingsStore::SaveSettings(const QString &appName, const QString &section,
                                 const QList<std::pair<QString, QString>> &values, const QString &key,
                                 const std::function<bool(const QString &)> &holds)
{
    if (appName.isEmpty() || section.isEmpty())
        throw Failure(QStringLiteral("設定の名前が空のため、%1 を保存できません。").arg(values.value(0).first));
    const QString path = filePath(appName);
    QString keptCopy;
    const bool written = write(path, section, values, key, holds, keptCopy);
    // Told after the locks are released, once: the rewritten file is whole from then on.
    if (!keptCopy.isEmpty() && keptCopyNotice)
        keptCopyNotice(QStringLiteral("設定ファイル %1 には書き換えると失われる内容があったため、元の内容を %2 に保存しました。")
                           .arg(QFileInfo(path).isSymLink() ? path + QStringLiteral(" → ") + QFileInfo(path).canonicalFilePath() : path, keptCopy));
    return written;
}
