// SPDX-License-Identifier: MIT
// The version-information control: one method, Version, that fills and shows the about window.
#pragma once

#include "ComponentInterface.h"

#include <QSize>

class QPainter;

namespace VLVer {

class VL_Ver_Cnt final : public Component::Control
{
public:
    static constexpr int SizeTwips = 480;

    VL_Ver_Cnt();
    ~VL_Ver_Cnt() override;

    void invoke(qint32 member, QVariantList &arguments) override;
    void Version(const QString &Title, const QString &Version, qint16 Modal);

    // A container's or designer's size for the control, in twips; the control then holds its own.
    void resize(int widthTwips, int heightTwips);
    QSize size() const { return m_size; }
    void UserControl_Paint(QPainter &painter);
    void UserControl_Resize();

private:
    QSize m_size{SizeTwips, SizeTwips};
};

} // namespace VLVer
