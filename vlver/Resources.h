// SPDX-License-Identifier: MIT
// The pictures kept in the library file's own read-only sections.
#pragma once

#include <QIcon>
#include <QImage>

namespace VLVer {

class Resources
{
public:
    // The control's 32 x 32 picture.
    static QImage controlPicture();
    // The icon with both sizes, made once: every window showing the same icon lets Qt's
    // pixmap cache keep one copy instead of one per window.
    static const QIcon &controlIcon();
};

} // namespace VLVer
