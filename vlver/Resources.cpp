// SPDX-License-Identifier: MIT
// The library's resources, embedded at build time into named read-only sections.
#include "Resources.h"

#include <QCoreApplication>
#include <QPixmap>

// Each file becomes a section of its own, readable with objcopy or readelf, bracketed by two
// symbols that stay inside the library.
#define VLVER_EMBED(section, symbol, file)                                                      \
    __asm__(".pushsection " section ",\"a\",@progbits\n"                                      \
            ".globl " symbol "_begin\n.hidden " symbol "_begin\n" symbol "_begin:\n"          \
            ".incbin \"" file "\"\n"                                                          \
            ".globl " symbol "_end\n.hidden " symbol "_end\n" symbol "_end:\n"                \
            ".popsection\n")

VLVER_EMBED(".rsrc.TYPELIB.1", "vlver_typelib", VLVER_TYPELIB_FILE);
VLVER_EMBED(".rsrc.VERSION.1", "vlver_version", VLVER_VERSION_FILE);
VLVER_EMBED(".rsrc.ICON.1.32", "vlver_icon32", VLVER_ICON32_FILE);
VLVER_EMBED(".rsrc.ICON.1.16", "vlver_icon16", VLVER_ICON16_FILE);
VLVER_EMBED(".rsrc.BITMAP.30000", "vlver_toolbox", VLVER_TOOLBOX_FILE);

extern "C" __attribute__((visibility("hidden"))) const char vlver_icon32_begin[], vlver_icon32_end[];
extern "C" __attribute__((visibility("hidden"))) const char vlver_icon16_begin[], vlver_icon16_end[];

namespace VLVer {

namespace {

// A copy, so that nothing Qt keeps points into the library's own pages.
QImage picture(const char *begin, const char *end)
{
    return QImage::fromData(QByteArray(begin, end - begin), "XPM");
}

QIcon *g_icon = nullptr;

} // namespace

QImage Resources::controlPicture()
{
    return picture(vlver_icon32_begin, vlver_icon32_end);
}

const QIcon &Resources::controlIcon()
{
    if (!g_icon) {
        g_icon = new QIcon;
        g_icon->addPixmap(QPixmap::fromImage(controlPicture()));
        g_icon->addPixmap(QPixmap::fromImage(picture(vlver_icon16_begin, vlver_icon16_end)));
        // Pixmaps must go while the application still exists.
        qAddPostRoutine([] {
            delete g_icon;
            g_icon = nullptr;
        });
    }
    return *g_icon;
}

} // namespace VLVer
