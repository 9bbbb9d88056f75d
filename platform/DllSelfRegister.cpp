// SPDX-License-Identifier: MIT
#include "DllSelfRegister.h"

#include "ComponentLibrary.h"
#include "ComponentRegistry.h"
#include "FileStatus.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

// The files a registration depends on, each with its status: the registry it leaves, the library,
// and the code that merges the library's entries. Empty when one is missing or changed too
// recently for its status to tell a later change.
QByteArray registrationState(const QString &registry, const QString &library)
{
    QByteArray state;
    const auto add = [&state](const QString &path) {
        const QByteArray name = QFile::encodeName(path);
        struct stat st = {};
        if (path.isEmpty() || ::stat(name.constData(), &st) != 0 || !FileStatus::settled(st))
            return false;
        state += name + '\t' + QByteArray::number(st.st_dev) + ' ' + QByteArray::number(st.st_ino) + ' '
                 + QByteArray::number(st.st_size) + ' ' + QByteArray::number(st.st_mode) + ' '
                 + QByteArray::number(st.st_mtim.tv_sec) + '.' + QByteArray::number(st.st_mtim.tv_nsec) + ' '
                 + QByteArray::number(st.st_ctim.tv_sec) + '.' + QByteArray::number(st.st_ctim.tv_nsec) + '\n';
        return true;
    };
    try {
        // The registry first: a first start finds none.
        if (add(registry) && add(QFileInfo(library).canonicalFilePath())
            && add(ComponentRegistry::libraryFile(reinterpret_cast<const void *>(&ComponentRegistry::registerServer))))
            return state;
    } catch (const std::exception &) {
    }
    return {};
}

} // namespace

short DLLSelfRegister(const QByteArray &libraryPath)
{
    // A name that does not survive decoding would name another file, or none.
    const QString path = QFile::decodeName(libraryPath);
    if (QFile::encodeName(path) != libraryPath)
        return SelfRegisterStatus::CannotLoad;
    // The same library registering into the registry as it left it would change nothing: a start
    // then need not load it.
    const QString registry = ComponentRegistry::userFile();
    const QString stampFile = QFileInfo(registry).path() + QStringLiteral("/registration.stamp");
    const QByteArray before = registrationState(registry, path);
    if (QFile stamp(stampFile); !before.isEmpty() && stamp.open(QIODevice::ReadOnly) && stamp.read(before.size() + 1) == before)
        return SelfRegisterStatus::Ok;
    short status = SelfRegisterStatus::CannotLoad;
    try {
        ComponentLibrary library(path);
        status = SelfRegisterStatus::RegistrationFailed;
        library.registerServer();
        // A registry that is as it was has been written by no one meanwhile. A stamp that cannot
        // be written costs the next start a load, nothing more.
        if (!before.isEmpty() && registrationState(registry, path) == before) {
            QSaveFile stamp(stampFile);
            if (stamp.open(QIODevice::WriteOnly) && stamp.write(before) == before.size())
                stamp.commit();
        }
        return SelfRegisterStatus::Ok;
    } catch (const std::exception &) {
        return status;
    }
}
