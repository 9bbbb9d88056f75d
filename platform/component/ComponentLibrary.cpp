// SPDX-License-Identifier: MIT
// Opening a component library file with the dynamic loader.
#include "ComponentLibrary.h"

#include "Failure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>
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
    : m_path(path)
{
    if (path.isEmpty())
        throw Failure(QStringLiteral("No library file is named"));
    // A relative name would be looked up in the current folder or the loader's search path.
    if (!QDir::isAbsolutePath(path))
        throw Failure(QStringLiteral("The library file \"%1\" is not named by an absolute path").arg(path));
    const QFileInfo info(path);
    if (!info.exists())
        throw Failure(QStringLiteral("The library file %1 does not exist").arg(path));
    if (!info.isFile())
        throw Failure(QStringLiteral("The library file %1 is not a regular file").arg(path));
    if (info.size() == 0)
        throw Failure(QStringLiteral("The library file %1 is empty").arg(path));
    if (isTruncatedElf(path))
        throw Failure(QStringLiteral("The library file %1 is truncated").arg(path));
    dlerror();
    m_handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) {
        const char *why = dlerror();
        throw Failure(QStringLiteral("The file %1 is not a loadable library: %2")
                          .arg(path, QString::fromLocal8Bit(why ? why : "unknown reason")));
    }
}

void *ComponentLibrary::entryPoint(const char *name) const
{
    if (!m_handle)
        throw Failure(QStringLiteral("The library %1 is not loaded").arg(m_path));
    dlerror();
    void *symbol = dlsym(m_handle, name);
    if (!symbol)
        throw Failure(QStringLiteral("The library %1 has no entry point %2").arg(m_path, QLatin1String(name)));
    return symbol;
}

void ComponentLibrary::close()
{
    if (m_handle) {
        dlclose(m_handle);
        m_handle = nullptr;
    }
}
