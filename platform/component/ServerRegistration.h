// SPDX-License-Identifier: MIT
// What a component library tells the layer to register: its type library, interfaces and classes.
#pragma once

#include "ComponentAbi.h"

#include <QList>
#include <QString>

#include <cstdint>

struct InterfaceRegistration
{
    Component::Guid id;
    QString name;
};

struct ClassRegistration
{
    Component::Guid clsid;
    QString name;
    QString progId;
    QString threadingModel;
    bool control = false;
    std::uint32_t miscStatus = 0;
    int toolboxBitmap = 0; // resource number inside the library file; 0 for none
};

struct ServerRegistration
{
    Component::Guid typeLibId;
    int typeLibMajor = 1;
    int typeLibMinor = 0;
    QString typeLibName;
    QString typeLibDescription;
    bool typeLibControl = false;
    QList<InterfaceRegistration> interfaces;
    QList<ClassRegistration> classes;
};
