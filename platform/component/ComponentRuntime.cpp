// SPDX-License-Identifier: MIT
// Creation by class identifier through the registry and the loaded libraries.
#include "ComponentRuntime.h"

#include "ComponentLibrary.h"
#include "ComponentRegistry.h"
#include "Failure.h"
#include "GuidText.h"

#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

#include <map>
#include <memory>

namespace {

// Turns a class identifier into a live object. classObject finds the class's registry entry, gets
// its library through load and asks that library for a class factory; createInstance uses the
// factory once and releases it. Loaded libraries stay in one process-wide map keyed by file path,
// shared under a single mutex, until freeUnusedLibraries finds one willing to go. Failures surface
// as a Failure whose message carries the result code as describe words it.
struct LoadedLibrary
{
    std::unique_ptr<ComponentLibrary> library;
    Component::GetClassObjectFunction getClassObject = nullptr;
    Component::CanUnloadNowFunction canUnloadNow = nullptr;
};

// The mutex guards byPath; classObject, freeUnusedLibraries and isLoaded take it before they touch
// the map.
struct Libraries
{
    // Recursive: a library's factory may create objects of other classes while we hold it.
    QRecursiveMutex mutex;
    std::map<QString, LoadedLibrary> byPath;
};

Libraries &libraries()
{
    // Built on first use, which C++ guarantees happens once even when several threads arrive
    // together.
    static Libraries l;
    return l;
}

// The caller must hold the mutex. The returned reference points into the map and survives later
// insertions, so a nested load of another library does not disturb it; erasing the entry ends it.
LoadedLibrary &load(const QString &path)
{
    Libraries &libs = libraries();
    auto found = libs.byPath.find(path);
    if (found != libs.byPath.end())
        return found->second;
    LoadedLibrary loaded;
    // Outside the try block: if construction throws, there is no library object to close yet.
    loaded.library = std::make_unique<ComponentLibrary>(path);
    try {
        loaded.getClassObject = reinterpret_cast<Component::GetClassObjectFunction>(
            loaded.library->entryPoint("DllGetClassObject"));
        loaded.canUnloadNow = reinterpret_cast<Component::CanUnloadNowFunction>(
            loaded.library->entryPoint("DllCanUnloadNow"));
    } catch (const Failure &) {
        // Nothing of it has run yet, so it may go again.
        loaded.library->close();
        throw;
    }
    // Stored only once both entry points are found, so a failed load leaves no entry and the next
    // request tries again from the start.
    return libs.byPath.emplace(path, std::move(loaded)).first->second;
}

} // namespace

Component::ClassFactory *ComponentRuntime::classObject(const Component::Guid &clsid)
{
    const QString id = GuidText::toText(clsid);
    const auto entry = ComponentRegistry::findClass(clsid);
    if (!entry)
        throw Failure(QStringLiteral("The class %1 is not registered").arg(id));
    if (entry->server.isEmpty())
        throw Failure(QStringLiteral("The registry names no library file for the class %1 (%2)").arg(id, entry->layerFile));
    // An empty model is accepted; otherwise the text must be exactly "Apartment", case included.
    // The check comes before load, so a refused class does not bring its library in.
    if (!entry->threadingModel.isEmpty() && entry->threadingModel != QLatin1String("Apartment"))
        throw Failure(QStringLiteral("The class %1 asks for the threading model \"%2\", which this layer does not provide")
                          .arg(id, entry->threadingModel));

    // Held until return, so it covers both the map lookup and the library's own DllGetClassObject.
    QMutexLocker lock(&libraries().mutex);
    LoadedLibrary *library = nullptr;
    try {
        library = &load(entry->server);
    } catch (const Failure &failure) {
        // Rethrown because load knows the path but not the class that was asked for.
        throw Failure(QStringLiteral("Cannot create the class %1: %2").arg(id, failure.message()));
    }
    void *object = nullptr;
    const Component::Result result = library->getClassObject(&clsid, &Component::ClassFactoryId, &object);
    // A success code with a null object counts as a failure too, so callers need no null check.
    if (!Component::succeeded(result) || !object) {
        throw Failure(QStringLiteral("The library %1 gave no class factory for the class %2: result %3")
                          .arg(entry->server, id, describe(result)));
    }
    return static_cast<Component::ClassFactory *>(object);
}

void *ComponentRuntime::createInstance(const Component::Guid &clsid, const Component::Guid &iid)
{
    Component::ClassFactory *factory = classObject(clsid);
    void *object = nullptr;
    const Component::Result result = factory->createInstance(nullptr, iid, &object);
    // Released before the result is checked, so the reference from classObject is given back on
    // the failure path as well.
    factory->release();
    if (!Component::succeeded(result) || !object) {
        throw Failure(QStringLiteral("The class factory of %1 refused to create an object with the interface %2: result %3")
                          .arg(GuidText::toText(clsid), GuidText::toText(iid), describe(result)));
    }
    return object;
}

int ComponentRuntime::freeUnusedLibraries()
{
    Libraries &libs = libraries();
    QMutexLocker lock(&libs.mutex);
    int unloaded = 0;
    for (auto it = libs.byPath.begin(); it != libs.byPath.end();) {
        // Compares with Ok itself: any other result, False included, keeps the library. Closing
        // comes first because erase destroys the ComponentLibrary object.
        if (it->second.canUnloadNow() == Component::Results::Ok) {
            it->second.library->close();
            // erase returns the following entry, hence no increment in the loop header.
            it = libs.byPath.erase(it);
            ++unloaded;
        } else {
            ++it;
        }
    }
    return unloaded;
}

bool ComponentRuntime::isLoaded(const QString &libraryPath)
{
    // The path is compared as text, so it must be spelled as the registry entry spelled it.
    QMutexLocker lock(&libraries().mutex);
    return libraries().byPath.count(libraryPath) > 0;
}

QString ComponentRuntime::describe(Component::Result result)
{
    using namespace Component::Results;
    const char *name = nullptr;
    switch (result) {
    case Ok: name = "success"; break;
    case False: name = "false"; break;
    case NotImplemented: name = "not implemented"; break;
    case NoInterface: name = "no such interface"; break;
    case InvalidPointer: name = "invalid pointer"; break;
    case Unexpected: name = "unexpected failure"; break;
    case Fail: name = "failure"; break;
    case OutOfMemory: name = "out of memory"; break;
    case InvalidArgument: name = "invalid argument"; break;
    case NoAggregation: name = "aggregation not supported"; break;
    case ClassNotAvailable: name = "class not available"; break;
    case WrongThread: name = "called from a thread other than the object's own"; break;
    case MemberNotFound: name = "member not found"; break;
    case TypeMismatch: name = "argument type mismatch"; break;
    case BadParameterCount: name = "wrong number of arguments"; break;
    case RegistrationFailed: name = "registration failed"; break;
    default: break;
    }
    // The cast limits the number to eight hex digits. toUpper also raises the prefix, so it is put
    // back: 0x8000ffff becomes 0X8000FFFF, then 0x8000FFFF.
    const QString code = QStringLiteral("0x%1").arg(quint32(result), 8, 16, QLatin1Char('0')).toUpper().replace(QLatin1String("0X"), QLatin1String("0x"));
    return name ? QStringLiteral("%1 (%2)").arg(code, QLatin1String(name)) : code;
}
