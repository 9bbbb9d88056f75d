// SPDX-License-Identifier: MIT
// Creation through the registry and the library's class factory, and late-bound calls.
#include "ControlSite.h"

#include "ComponentLibrary.h"
#include "ComponentRegistry.h"
#include "Failure.h"

namespace {

// Creates a control from the text of its class identifier and forwards calls to it by member
// number. The constructor goes from registry entry to library to class factory to dispatch
// interface, and the site then holds that interface until it is destroyed.
QString resultText(Component::Result result)
{
    return QStringLiteral("0x%1").arg(quint32(result), 8, 16, QLatin1Char('0')).toUpper().replace(QLatin1String("0X"), QLatin1String("0x"));
}

} // namespace

ControlSite::ControlSite(const QString &clsid)
{
    const QUuid id = QUuid::fromString(clsid);
    // fromString gives a null identifier for malformed text, so the all-zero identifier is refused
    // as well.
    if (id.isNull())
        throw Failure(QStringLiteral("\"%1\" はクラス識別子ではありません。").arg(clsid));
    const QString name = Component::idText(id);
    const ComponentRegistry::Server server = ComponentRegistry::findServer(id);
    if (server.library.isEmpty())
        throw Failure(QStringLiteral("レジストリにはクラス %1 のライブラリ ファイルがありません。").arg(name));
    if (!server.threadingModel.isEmpty() && server.threadingModel != QLatin1String("Apartment"))
        throw Failure(QStringLiteral("クラス %1 のスレッド モデル \"%2\" には対応していません。").arg(name, server.threadingModel));

    ComponentLibrary library(server.library);
    const auto getClassObject = reinterpret_cast<Component::GetClassObjectFunction>(library.entryPoint("DllGetClassObject"));
    void *object = nullptr;
    Component::Result result = getClassObject(&id, &Component::ClassFactoryId, &object);
    if (!Component::succeeded(result) || !object)
        throw Failure(QStringLiteral("ライブラリ %1 はクラス %2 を作れません（結果 %3）。").arg(server.library, name, resultText(result)));
    auto *factory = static_cast<Component::ClassFactory *>(object);
    // Cleared so that the check after createInstance does not see the old factory pointer.
    object = nullptr;
    result = factory->createInstance(nullptr, Component::DispatchId, &object);
    // Before the check, so a refusal also gives the factory back.
    factory->release();
    if (!Component::succeeded(result) || !object)
        throw Failure(QStringLiteral("ライブラリ %1 はクラス %2 のコントロールを作れません（結果 %3）。").arg(server.library, name, resultText(result)));
    m_dispatch = static_cast<Component::Dispatch *>(object);
    void *extent = nullptr;
    // Optional: on failure m_extent stays null and the site still works.
    if (Component::succeeded(m_dispatch->queryInterface(Component::ControlExtentId, &extent)))
        m_extent = static_cast<Component::ControlExtent *>(extent);
}

ControlSite::~ControlSite()
{
    // m_dispatch needs no such test, since a constructor that finishes has set it.
    if (m_extent)
        m_extent->release();
    m_dispatch->release();
}

void ControlSite::invoke(qint32 memberId, QVariantList &args)
{
    const Component::Result result = m_dispatch->invoke(memberId, args);
    // The member number is shown in hex too: -5 appears as 0xFFFFFFFB.
    if (!Component::succeeded(result))
        throw Failure(QStringLiteral("メンバー %1 の呼び出しに失敗しました（結果 %2）。").arg(resultText(memberId), resultText(result)));
}
