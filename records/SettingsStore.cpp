// SPDX-License-Identifier: MIT
#include "SettingsStore.h"

#include "Failure.h"
#include "FileStatus.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSettings>
#include <QStandardPaths>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <future>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <thread>
#include <unistd.h>

namespace {
struct Descriptor { int fd; ~Descriptor() { fd < 0 || ::close(fd); } };

// The texts last read from one file, by section and key, while the file's status is the one they
// were read under: every change, in place or by a new file, moves its change time or its inode.
// A release reads the mouse button this way at the cost of one stat, not a QSettings each time.
struct Snapshot
{
    QString path;
    struct stat status = {};
    QHash<std::pair<QString, QString>, QString> texts; // by section and key
};
Snapshot g_snapshot;

// The file's name, worked out again only when an application name or a variable it comes from
// changes, so that a release does not build it anew.
struct Location
{
    QString appName;
    QByteArray config, home;
    QString path;
    QByteArray encoded;
};

const Location &location(const QString &appName)
{
    static Location kept;
    const QByteArrayView config(::getenv("XDG_CONFIG_HOME")), home(::getenv("HOME"));
    if (kept.path.isEmpty() || kept.appName != appName || kept.config != config || kept.home != home) {
        // The XDG rules ignore a relative XDG_CONFIG_HOME.
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        const QString path = (QDir::isAbsolutePath(folder) ? folder : QDir::homePath() + QStringLiteral("/.config"))
                             + QLatin1Char('/') + appName + QStringLiteral(".ini");
        kept = {appName, config.toByteArray(), home.toByteArray(), path, QFile::encodeName(path)};
    }
    return kept;
}

bool sameStatus(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size && a.st_mode == b.st_mode
           && a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec
           && a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

QString textOf(const QVariant &value)
{
    // An unquoted value with commas, written by hand or by another program, parses as a list.
    return value.metaType().id() == QMetaType::QStringList ? value.toStringList().join(QStringLiteral(", ")) : value.toString();
}

// True when a rewrite keeps all the file holds: UTF-8 lines that are section headers or keys
// given once, with values in forms QSettings reads as they stand. It drops comments and other
// lines, and a continued line, a stray quote, a comment after a value, an unknown escape or a
// foreign typed value lose text.
bool rewritesWhole(QByteArrayView bytes)
{
    // A key is its section and its name as QSettings decodes it; decoded names live in `decoded`.
    QSet<std::pair<QByteArrayView, QByteArrayView>> keys;
    keys.reserve(bytes.size() / 32);
    QList<QByteArray> decoded;
    QByteArrayView section;
    for (qsizetype start = 0, end = 0; start < bytes.size() && end >= 0; start = end + 1) {
        end = bytes.indexOf('\n', start);
        const QByteArrayView line = bytes.sliced(start, (end < 0 ? bytes.size() : end) - start).trimmed();
        const bool header = line.startsWith('[') && line.indexOf(']') == line.size() - 1;
        if (header)
            section = line;
        if (header || line.isEmpty())
            continue;
        const qsizetype equals = line.indexOf('=');
        const QByteArrayView value = line.sliced(equals + 1).trimmed();
        QByteArrayView name = line.first(qMax(equals, 0)).trimmed();
        if (name.contains('%') || name.contains('\\'))
            name = decoded.emplace_back(QByteArray::fromPercentEncoding(name.toByteArray()).replace('\\', '/'));
        const qsizetype known = keys.size();
        keys.insert({section, name});
        if (equals < 0 || line.startsWith(';') || line.startsWith('[') || keys.size() == known
            || (value.startsWith('@') && !value.startsWith("@@")))
            return false;
        qsizetype quotes = 0, lastQuote = -1;
        for (qsizetype i = 0; i < value.size(); ++i) {
            const char c = value[i];
            if (c == '\\' ? ++i == value.size() || !std::strchr("\\\"'?abfnrtvx01234567", value[i]) : c == ';' && quotes % 2 == 0)
                return false;
            if (c == '"') {
                ++quotes;
                lastQuote = i;
            }
        }
        if (quotes != 0 && (quotes != 2 || !value.startsWith('"') || lastQuote != value.size() - 1))
            return false;
    }
    return bytes.isValidUtf8() && !bytes.contains('\0');
}

Failure writeFailure(const QString &path, const QString &reason)
{
    return Failure(QStringLiteral("設定ファイルに書き込めません（%1）。\n%2").arg(reason, path));
}

Failure writeFailure(const QString &path, int error)
{
    switch (error) {
    case EACCES: case EPERM: return writeFailure(path, QStringLiteral("書き込みが許可されていません"));
    case EROFS: return writeFailure(path, QStringLiteral("読み取り専用のファイルシステムです"));
    case ENOSPC: return writeFailure(path, QStringLiteral("ディスクの空き容量がありません"));
    case EEXIST: case ENOTDIR: return writeFailure(path, QStringLiteral("途中にフォルダーではないファイルがあります"));
    case 0: return writeFailure(path, QStringLiteral("原因はわかりません"));
    }
    return writeFailure(path, QString::fromLocal8Bit(std::strerror(error)));
}

// Why a write fails, or once it `failed` why it did, as the file system tells: an errno, or 0.
// Through a link the new file is made beside the link's target and takes its place; it needs
// about the old one's room.
int writeError(const QString &path, bool failed)
{
    const QFileInfo target(QFileInfo(path).canonicalFilePath().isEmpty() ? path : QFileInfo(path).canonicalFilePath());
    const QByteArray file = QFile::encodeName(target.filePath()), folder = QFile::encodeName(target.absolutePath());
    struct statvfs fs = {};
    if (::statvfs(folder.constData(), &fs) == 0 && (fs.f_flag & ST_RDONLY))
        return EROFS;
    if (::faccessat(AT_FDCWD, folder.constData(), W_OK | X_OK, AT_EACCESS) != 0
        || (::faccessat(AT_FDCWD, file.constData(), W_OK, AT_EACCESS) != 0 && errno != ENOENT))
        return errno;
    return failed && fs.f_frsize && fs.f_bavail * fs.f_frsize < quint64(target.size()) + fs.f_frsize ? ENOSPC : 0;
}

// Waits in the system's queue for the lock, where a writer that writes again and again cannot
// crowd this one out. A lock granted after the deadline goes with the last copy of the descriptor.
bool lockFolder(int fd, const QDeadlineTimer &deadline)
{
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK)
        return true;
    const auto granted = std::make_shared<std::promise<void>>();
    std::future<void> wait = granted->get_future();
    std::thread([waiting = ::dup(fd), granted] {
        ::flock(waiting, LOCK_EX);
        ::close(waiting);
        granted->set_value();
    }).detach();
    return wait.wait_for(std::chrono::milliseconds(qMax<qint64>(deadline.remainingTime(), 0))) == std::future_status::ready;
}

// QSettings takes its own lock file for the write and waits on it without end. One that no
// running program holds a lock of the system on is left over and goes; one that a program holds
// is waited for, with the time left. The write then finds it free.
void clearSettingsLock(const QString &path, const QDeadlineTimer &deadline)
{
    const QByteArray name = QFile::encodeName(path + QStringLiteral(".lock"));
    for (;;) {
        const Descriptor lock{::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
        if (lock.fd < 0 && errno == ENOENT)
            return;
        if (lock.fd < 0 || ::flock(lock.fd, LOCK_EX | LOCK_NB) == 0) {
            if (::unlink(name.constData()) == 0 || errno == ENOENT)
                return;
            throw writeFailure(path, QStringLiteral("ロックファイル %1.lock を削除できません").arg(path));
        }
        if (deadline.hasExpired())
            throw writeFailure(path, QStringLiteral("別のプログラムが書き込み中です"));
        ::usleep(10000);
    }
}
}

QString SettingsStore::filePath(const QString &appName)
{
    return location(appName).path;
}

QString SettingsStore::GetSetting(const QString &appName, const QString &section, const QString &key)
{
    if (appName.isEmpty() || section.isEmpty())
        return QString();
    const Location &where = location(appName);
    struct stat status = {};
    const int statResult = ::stat(where.encoded.constData(), &status);
    // Nothing stored yet: a new player's releases cost one stat, as with a store.
    if (statResult != 0 && errno == ENOENT)
        return QString();
    const bool found = statResult == 0 && S_ISREG(status.st_mode);
    const std::pair<QString, QString> name{section, key};
    const bool current = found && g_snapshot.path == where.path && sameStatus(status, g_snapshot.status);
    if (const auto kept = g_snapshot.texts.constFind(name); current && kept != g_snapshot.texts.cend())
        return *kept;
    const QFileInfo info(where.path);
    if (info.exists() && (!info.isFile() || !info.isReadable()))
        throw Failure(QStringLiteral("設定ファイル %1 を読めません。").arg(info.filePath()));
    // QSettings keeps a failed write of this process pending, and tries it again here.
    QSettings settings(info.filePath(), QSettings::IniFormat);
    if (settings.status() == QSettings::AccessError)
        throw Failure(QStringLiteral("設定ファイル %1 を読めません。").arg(info.filePath()));
    settings.beginGroup(section);
    const QString text = textOf(settings.value(key));
    if (found && FileStatus::settled(status)) {
        if (!current)
            g_snapshot = {info.filePath(), status, {}};
        g_snapshot.texts.insert(name, text);
    }
    return text;
}

bool SettingsStore::SaveSettings(const QString &appName, const QString &section,
                                 const QList<std::pair<QString, QString>> &values, const QString &key,
                                 const std::function<bool(const QString &)> &holds)
{
    if (appName.isEmpty() || section.isEmpty())
        throw Failure(QStringLiteral("設定の名前が空のため、%1 を保存できません。").arg(values.value(0).first));
    const QString path = filePath(appName);
    const QFileInfo info(path);
    // A write that fails can leave QSettings holding texts that the file does not.
    g_snapshot = {};
    QString keptCopy;
    {
        if (!QDir().mkpath(info.absolutePath()))
            throw writeFailure(path, errno);
        // A pipe or a device would wait or read without end; a link to nothing would be replaced.
        if ((info.exists() || info.isSymLink()) && !info.isFile())
            throw writeFailure(path, QStringLiteral("通常のファイルではありません"));
        // QSettings would keep a failed write pending and land it at a later read, unasked.
        if (const int error = writeError(path, false))
            throw writeFailure(path, error);
        // Every writer of the store holds this lock on the folder from its test to its write. The
        // system drops it with the process, so a writer that is killed leaves nothing behind.
        const QDeadlineTimer deadline(2000);
        const Descriptor folder{::open(QFile::encodeName(info.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
        if (!lockFolder(folder.fd, deadline))
            throw writeFailure(path, QStringLiteral("別のプログラムが書き込み中です"));
        clearSettingsLock(path, deadline);

        QSettings settings(path, QSettings::IniFormat);
        settings.beginGroup(section);
        if (holds && !holds(textOf(settings.value(key))))
            return false;
        QFile file(path);
        if (file.exists() && !file.open(QIODevice::ReadOnly))
            throw Failure(QStringLiteral("設定ファイル %1 を読めません。").arg(path));
        if (file.isOpen() && !rewritesWhole(file.readAll())) {
            keptCopy = path + QDateTime::currentDateTimeUtc().toString(QStringLiteral("'.unreadable-'yyyyMMdd-HHmmsszzz"));
            if (!QFile::copy(path, keptCopy))
                throw Failure(QStringLiteral("設定ファイル %1 は壊れています。その内容を %2 に保存できないため、書き込みを中止しました。")
                                  .arg(path, keptCopy));
        }
        for (const auto &[name, value] : values)
            settings.setValue(name, value);
        settings.sync();
        if (settings.status() == QSettings::AccessError)
            throw writeFailure(path, writeError(path, true));
    }
    // Told once the folder is free again; the rewritten file is whole from then on.
    if (!keptCopy.isEmpty() && keptCopyNotice)
        keptCopyNotice(QStringLiteral("設定ファイル %1 には書き換えると失われる内容があったため、元の内容を %2 に保存しました。")
                           .arg(info.isSymLink() ? path + QStringLiteral(" → ") + info.canonicalFilePath() : path, keptCopy));
    return true;
}
