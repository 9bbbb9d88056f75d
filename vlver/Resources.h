// SPDX-License-Identifier: MIT
// The data kept in the library file's own read-only sections.
#pragma once

#include <QByteArray>
#include <QIcon>
#include <QImage>

namespace VLVer {

class Resources
{
public:
    // Copies, so that nothing Qt keeps points into the library's own pages.
    static QByteArray typeLibrary();
    static QByteArray versionRecord();
    static QByteArray icon32();
    static QByteArray icon16();
    static QByteArray toolboxBitmap();

    // The control's 32 x 32 picture, and the icon with both sizes.
    static QImage controlPicture();
    static QIcon controlIcon();
};

} // namespace VLVer
