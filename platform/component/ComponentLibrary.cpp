// SPDX-License-Identifier: MIT
// Opening a component library file with the dynamic loader.
#include "ComponentLibrary.h"

#include "Failure.h"

#include <QDir>
#include <QFileInfo>

#include <dlfcn.h>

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
