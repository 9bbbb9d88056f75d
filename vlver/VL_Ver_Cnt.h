// SPDX-License-Identifier: MIT
// The version-information control: one method, Version, that fills and shows the about window.
#pragma once

#include "ComponentAbi.h"

#include <QString>

namespace VLVer {

class VL_Ver_Cnt final : public Component::Dispatch, public Component::ControlExtent
{
public:
    static constexpr QUuid ClassId{0x67A0B1E5, 0xD084, 0x11D1, 0xBA, 0x4F, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00};
    static constexpr QUuid DefaultInterfaceId{0x67A0B1E4, 0xD084, 0x11D1, 0xBA, 0x4F, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00};
    static constexpr QUuid EventInterfaceId{0x67A0B1E6, 0xD084, 0x11D1, 0xBA, 0x4F, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00};
    static constexpr QUuid TypeLibId{0x67A0B1E9, 0xD084, 0x11D1, 0xBA, 0x4F, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00};
    static constexpr std::int32_t VersionMemberId = 0x60030000;
    static constexpr int SizeTwips = 480;

    VL_Ver_Cnt();

    Component::Result queryInterface(const QUuid &iid, void **object) override;
    std::uint32_t addRef() override;
    std::uint32_t release() override;

    Component::Result invoke(std::int32_t memberId, QVariantList &arguments) override;

    Component::Result setExtent(std::int32_t widthTwips, std::int32_t heightTwips) override;
    Component::Result extent(std::int32_t *widthTwips, std::int32_t *heightTwips) override;
    Component::Result paint(QPainter *painter) override;

    void Version(const QString &Title, const QString &Version, qint16 Modal);

private:
    ~VL_Ver_Cnt();

    void UserControl_Paint(QPainter *painter);
    void UserControl_Resize();
    void setWidth(int twips);
    void setHeight(int twips);

    std::uint32_t m_references = 1;
    int m_width = SizeTwips;
    int m_height = SizeTwips;
};

} // namespace VLVer
