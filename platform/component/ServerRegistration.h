// SPDX-License-Identifier: MIT
// What a component library registers: its one class and its type library.
#pragma once

#include <QString>
#include <QUuid>

#include <cstdint>

struct ServerRegistration
{
    QUuid clsid;
    QString progId;
    QString threadingModel;
    bool control = false;
    std::uint32_t miscStatus = 0;
    int toolboxBitmap = 0; // resource number inside the library file; 0 for none
    QUuid typeLibId;
    QString typeLibVersion;
    QString typeLibName;
    QString typeLibDescription;
};
