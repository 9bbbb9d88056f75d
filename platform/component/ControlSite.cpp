// SPDX-License-Identifier: MIT
// A host's hold on one control.
#include "ControlSite.h"

#include "ComponentRuntime.h"
#include "Failure.h"
#include "GuidText.h"

#include <QMetaType>

#include <vector>

ControlSite::ControlSite(const QString &clsid)
    : m_thread(std::this_thread::get_id())
{
    const auto id = GuidText::fromText(clsid);
    if (!id)
        throw Failure(QStringLiteral("\"%1\" is not a class identifier").arg(clsid));
    m_dispatch = static_cast<Component::Dispatch *>(ComponentRuntime::createInstance(*id, Component::DispatchId));
    void *extent = nullptr;
    if (Component::succeeded(m_dispatch->queryInterface(Component::ControlExtentId, &extent)))
        m_extent = static_cast<Component::ControlExtent *>(extent);
}

ControlSite::~ControlSite()
{
    if (m_extent)
        m_extent->release();
    if (m_dispatch)
        m_dispatch->release();
}

void ControlSite::invoke(qint32 memberId, const QVariantList &args)
{
    const QString member = QStringLiteral("0x%1").arg(quint32(memberId), 8, 16, QLatin1Char('0'));
    if (std::this_thread::get_id() != m_thread) {
        throw Failure(QStringLiteral("Call of member %1 refused: result %2")
                          .arg(member, ComponentRuntime::describe(Component::Results::WrongThread)));
    }

    // The callee sees references into these; whatever text they hold afterwards is ours to free.
    std::vector<Component::Text> texts(args.size(), nullptr);
    std::vector<std::int16_t> integers(args.size(), 0);
    std::vector<Component::Variant> values(args.size());
    auto freeTexts = [&texts] {
        for (Component::Text &t : texts) {
            componentTextFree(t);
            t = nullptr;
        }
    };

    for (qsizetype i = 0; i < args.size(); ++i) {
        const QVariant &arg = args.at(i);
        Component::Variant &v = values[i];
        v = Component::Variant{};
        if (!arg.isValid()) {
            v.type = Component::VariantEmpty;
        } else if (arg.metaType().id() == QMetaType::QString) {
            const QString s = arg.toString();
            texts[i] = componentTextAllocate(reinterpret_cast<const char16_t *>(s.utf16()), std::uint32_t(s.size()));
            if (!texts[i]) {
                freeTexts();
                throw Failure(QStringLiteral("Call of member %1: out of memory for argument %2").arg(member).arg(i + 1));
            }
            v.type = Component::VariantText | Component::VariantByReference;
            v.textReference = &texts[i];
        } else if (arg.metaType().id() == QMetaType::Short) {
            integers[i] = arg.value<qint16>();
            v.type = Component::VariantInt16 | Component::VariantByReference;
            v.int16Reference = &integers[i];
        } else {
            freeTexts();
            throw Failure(QStringLiteral("Call of member %1: argument %2 has the type %3, which the dispatch layer does not carry")
                              .arg(member).arg(i + 1).arg(QLatin1String(arg.typeName())));
        }
    }

    Component::DispatchArguments arguments{values.data(), std::uint32_t(values.size())};
    const Component::Result result = m_dispatch->invoke(memberId, arguments, nullptr);
    freeTexts();
    if (!Component::succeeded(result))
        throw Failure(QStringLiteral("Call of member %1 failed: result %2").arg(member, ComponentRuntime::describe(result)));
}
