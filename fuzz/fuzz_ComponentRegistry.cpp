// SPDX-License-Identifier: MIT
// libFuzzer target: the registry reader takes any bytes, and a registration edit of what it
// accepts gives a valid layer holding the new values, with nothing else changed.
#include "ComponentRegistry.h"
#include "JsonText.h"

#include <QJsonDocument>

#include <cstdint>
#include <cstdlib>
#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QJsonObject layer;
    try {
        layer = ComponentRegistry::parse(bytes, QStringLiteral("fuzz"));
    } catch (const std::runtime_error &) {
        return 0;
    }
    const QString clsid = QStringLiteral("{67A0B1E5-D084-11D1-BA4F-444553540000}");
    const QJsonObject entry{{QStringLiteral("server"), QStringLiteral("/x/VLVer.ocx")},
                            {QStringLiteral("threadingModel"), QStringLiteral("Apartment")},
                            {QStringLiteral("miscStatus"), 148881}};
    QByteArray text = JsonText::merge(bytes, {{QStringLiteral("classes"), QJsonObject{{clsid, entry}}},
                                              {QStringLiteral("progIds"), QJsonObject{{QStringLiteral("VL_Ver.VL_Ver_Cnt"), clsid}}}});
    QJsonObject edited;
    try {
        edited = ComponentRegistry::parse(text, QStringLiteral("edited"));
    } catch (const std::runtime_error &) {
        std::abort();
    }
    // What the edit owns is there; everything else reads as before. A value that already reads
    // as the new one stays as it was written: a raw U+FEFF that opens a string reads as nothing.
    const auto put = [](QJsonObject &object, const QString &name, const QJsonValue &value) {
        if (object.value(name) != value)
            object.insert(name, value);
    };
    QJsonObject classes = layer.value(QStringLiteral("classes")).toObject();
    QJsonObject mine = classes.value(clsid).toObject();
    for (auto it = entry.begin(); it != entry.end(); ++it)
        put(mine, it.key(), it.value());
    classes.insert(clsid, mine);
    layer.insert(QStringLiteral("classes"), classes);
    QJsonObject progIds = layer.value(QStringLiteral("progIds")).toObject();
    put(progIds, QStringLiteral("VL_Ver.VL_Ver_Cnt"), clsid);
    layer.insert(QStringLiteral("progIds"), progIds);
    if (edited != layer)
        std::abort();
    // Removal takes the entry and leaves the rest.
    text = JsonText::remove(text, QStringLiteral("classes"), clsid);
    try {
        if (ComponentRegistry::parse(text, QStringLiteral("removed")).value(QStringLiteral("classes")).toObject().contains(clsid))
            std::abort();
    } catch (const std::runtime_error &) {
        std::abort();
    }
    return 0;
}
