// SPDX-License-Identifier: MIT
// Registration entry points of component libraries, carried out by the layer.
#include "ComponentServer.h"

#include "ComponentRegistry.h"
#include "Failure.h"

#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

#include <new>

namespace {

// Carries out a library's registration and unregistration and turns exceptions into result codes.
// Both calls run their work through guarded, which also records a message for the calling thread.
// lastError reads that message back, so it must be called on the same thread, before another
// registration call replaces it.
thread_local QString *t_lastError = nullptr;

void setLastError(const QString &message)
{
    if (!t_lastError)
        t_lastError = new QString;
    *t_lastError = message;
}

// The bad_alloc handler has to precede the std::exception one, its base class, or running out of
// memory would be reported as Fail.
template<typename Step>
Component::Result guarded(Step step)
{
    try {
        step();
        setLastError(QString());
        return Component::Results::Ok;
    } catch (const Failure &failure) {
        setLastError(failure.message());
        return Component::Results::RegistrationFailed;
    } catch (const std::bad_alloc &) {
        setLastError(QStringLiteral("Out of memory"));
        return Component::Results::OutOfMemory;
    } catch (const std::exception &e) {
        setLastError(QString::fromLocal8Bit(e.what()));
        return Component::Results::Fail;
    }
}

} // namespace

QString ComponentServer::libraryPath(const void *address)
{
    Dl_info info{};
    // dladdr returns zero when no loaded file contains the address.
    if (!dladdr(address, &info) || !info.dli_fname || !*info.dli_fname)
        throw Failure(QStringLiteral("Cannot tell which library file is being registered"));
    // Resolves links and relative names; the result is empty when the file no longer exists.
    const QString path = QFileInfo(QFile::decodeName(info.dli_fname)).canonicalFilePath();
    if (path.isEmpty())
        throw Failure(QStringLiteral("The library file %1 cannot be found").arg(QFile::decodeName(info.dli_fname)));
    return path;
}

Component::Result ComponentServer::registerServer(const ServerRegistration &registration, const void *addressInLibrary)
{
    // libraryPath is called inside the step so that its Failure also becomes a result code.
    return guarded([&] { ComponentRegistry::registerServer(registration, libraryPath(addressInLibrary)); });
}

Component::Result ComponentServer::unregisterServer(const ServerRegistration &registration)
{
    return guarded([&] { ComponentRegistry::unregisterServer(registration); });
}

QString ComponentServer::lastError()
{
    return t_lastError ? *t_lastError : QString();
}
