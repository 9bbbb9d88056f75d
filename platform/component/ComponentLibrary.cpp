// SPDX-License-Identifier: MIT
// Checking a component library file and loading it.
#include "ComponentLibrary.h"

#include "Failure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <elf.h>

#include <cstring>

// The loader maps a library without looking at the file's length, and touching a page past
// its end kills the process with SIGBUS; so a cut-off file must be refused before dlopen.
bool ComponentLibrary::isTruncatedElf(const QString &path)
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

ComponentLibrary::ComponentLibrary(const QString &path)
{
    // A relative name would be looked up in the current folder or the loader's search path.
    if (!QDir::isAbsolutePath(path))
        throw Failure(QStringLiteral("ライブラリ ファイル \"%1\" は絶対パスで指定されていません。").arg(path));
    const QFileInfo info(path);
    if (!info.exists())
        throw Failure(QStringLiteral("ライブラリ ファイル %1 がありません。").arg(path));
    if (!info.isFile())
        throw Failure(QStringLiteral("ライブラリ ファイル %1 は通常のファイルではありません。").arg(path));
    if (info.size() == 0)
        throw Failure(QStringLiteral("ライブラリ ファイル %1 は空です。").arg(path));
    if (isTruncatedElf(path))
        throw Failure(QStringLiteral("ライブラリ ファイル %1 は途中で切れています。").arg(path));
    m_library.setFileName(path);
    m_library.setLoadHints(QLibrary::ResolveAllSymbolsHint);
    if (!m_library.load())
        throw Failure(QStringLiteral("ファイル %1 はライブラリとして読み込めません（%2）。").arg(path, m_library.errorString()));
}

QFunctionPointer ComponentLibrary::entryPoint(const char *name)
{
    const QFunctionPointer symbol = m_library.resolve(name);
    if (!symbol)
        throw Failure(QStringLiteral("ライブラリ %1 にエントリ ポイント %2 がありません。").arg(m_library.fileName(), QLatin1String(name)));
    return symbol;
}
