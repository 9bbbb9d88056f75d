// SPDX-License-Identifier: MIT
// Checking a control library file, loading it, and calling its entry points.
#include "ComponentLibrary.h"

#include "ComponentRegistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <elf.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

using Component::fail;

namespace {

// Why another user could have changed the file, from it up to the root: an entry that belongs to
// someone other than the player or root, or that others may write to. Empty when trusted. A
// sticky folder passes, since others cannot replace what they do not own in it; the entry below
// it was checked before it.
QString distrust(const QString &canonicalPath)
{
    const uid_t player = ::geteuid();
    for (QString part = canonicalPath, below;; below = part, part = QFileInfo(part).path()) {
        struct stat st{};
        if (::stat(QFile::encodeName(part).constData(), &st) != 0)
            return QStringLiteral("%1 を調べられません（%2）").arg(part, QString::fromLocal8Bit(std::strerror(errno)));
        if (st.st_uid != player && st.st_uid != 0)
            return QStringLiteral("%1 は他のユーザー（uid %2）のものです").arg(part).arg(st.st_uid);
        if ((st.st_mode & (S_IWGRP | S_IWOTH)) && !(S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX) && !below.isEmpty()))
            return QStringLiteral("%1 には他のユーザーも書き込めます").arg(part);
        if (part == QLatin1String("/"))
            return QString();
    }
}

// The loader maps a library without looking at the file's length, and touching a page past
// its end kills the process with SIGBUS; so a cut-off file must be refused before dlopen.
bool isTruncatedElf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    Elf64_Ehdr header;
    if (file.read(reinterpret_cast<char *>(&header), sizeof header) != qint64(sizeof header)
        || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64
        || header.e_phentsize != sizeof(Elf64_Phdr))
        return false; // the loader refuses it with its own message
    const qint64 size = file.size();
    if (qint64(header.e_phoff) + qint64(header.e_phnum) * qint64(sizeof(Elf64_Phdr)) > size)
        return true;
    for (int i = 0; i < header.e_phnum; ++i) {
        Elf64_Phdr segment;
        if (!file.seek(qint64(header.e_phoff) + i * qint64(sizeof segment))
            || file.read(reinterpret_cast<char *>(&segment), sizeof segment) != qint64(sizeof segment))
            return true;
        if (segment.p_type == PT_LOAD && (segment.p_offset > quint64(size) || segment.p_filesz > quint64(size) - segment.p_offset))
            return true;
    }
    return false;
}

} // namespace

ComponentLibrary::ComponentLibrary(const QString &path)
{
    // A relative name would be looked up in the current folder or the loader's search path.
    if (!QDir::isAbsolutePath(path))
        fail(QStringLiteral("ライブラリ ファイル \"%1\" は絶対パスで指定されていません。").arg(path));
    const QFileInfo info(path);
    if (!info.exists())
        fail(QStringLiteral("ライブラリ ファイル %1 がありません。").arg(path));
    if (!info.isFile())
        fail(QStringLiteral("ライブラリ ファイル %1 は通常のファイルではありません。").arg(path));
    // The file that is checked is the file that is loaded, whatever links led to it.
    const QString file = info.canonicalFilePath();
    if (const QString why = distrust(file); !why.isEmpty())
        fail(QStringLiteral("ライブラリ ファイル %1 は他のユーザーが置き換えられるため、読み込みません: %2。").arg(path, why));
    if (info.size() == 0)
        fail(QStringLiteral("ライブラリ ファイル %1 は空です。").arg(path));
    if (isTruncatedElf(file))
        fail(QStringLiteral("ライブラリ ファイル %1 は途中で切れています。").arg(path));
    m_library.setFileName(file);
    m_library.setLoadHints(QLibrary::ResolveAllSymbolsHint);
    if (!m_library.load())
        fail(QStringLiteral("ファイル %1 はライブラリとして読み込めません（%2）。").arg(path, m_library.errorString()));
}

QFunctionPointer ComponentLibrary::entryPoint(const char *name)
{
    const QFunctionPointer symbol = m_library.resolve(name);
    if (!symbol)
        fail(QStringLiteral("ライブラリ %1 にエントリ ポイント %2 がありません。").arg(m_library.fileName(), QLatin1String(name)));
    return symbol;
}

std::unique_ptr<Component::Control> ComponentLibrary::createControl(const QUuid &clsid)
{
    ComponentLibrary library(ComponentRegistry::findServer(clsid));
    Component::Factory *factory = reinterpret_cast<decltype(&DllGetClassObject)>(library.entryPoint("DllGetClassObject"))(clsid);
    if (!factory)
        fail(QStringLiteral("ライブラリ %1 はクラス %2 を作れません。").arg(library.m_library.fileName(), ComponentRegistry::key(clsid)));
    return factory->create();
}

void ComponentLibrary::registerServer(bool unregister)
{
    reinterpret_cast<decltype(&DllRegisterServer)>(entryPoint(unregister ? "DllUnregisterServer" : "DllRegisterServer"))();
}
