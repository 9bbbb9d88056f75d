// SPDX-License-Identifier: MIT
// The library's resources, embedded at build time into named read-only sections.
#include "Resources.h"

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

#define VLVER_SECTION_SYMBOLS(symbol)                                                          \
    extern "C" __attribute__((visibility("hidden"))) const char symbol##_begin[];             \
    extern "C" __attribute__((visibility("hidden"))) const char symbol##_end[]

VLVER_SECTION_SYMBOLS(vlver_typelib);
VLVER_SECTION_SYMBOLS(vlver_version);
VLVER_SECTION_SYMBOLS(vlver_icon32);
VLVER_SECTION_SYMBOLS(vlver_icon16);
VLVER_SECTION_SYMBOLS(vlver_toolbox);

namespace VLVer {

namespace {

QByteArray copyOf(const char *begin, const char *end)
{
    return QByteArray(begin, end - begin);
}

} // namespace

QByteArray Resources::typeLibrary() { return copyOf(vlver_typelib_begin, vlver_typelib_end); }
QByteArray Resources::versionRecord() { return copyOf(vlver_version_begin, vlver_version_end); }
QByteArray Resources::icon32() { return copyOf(vlver_icon32_begin, vlver_icon32_end); }
QByteArray Resources::icon16() { return copyOf(vlver_icon16_begin, vlver_icon16_end); }
QByteArray Resources::toolboxBitmap() { return copyOf(vlver_toolbox_begin, vlver_toolbox_end); }

QImage Resources::controlPicture()
{
    return QImage::fromData(icon32(), "XPM");
}

QIcon Resources::controlIcon()
{
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(controlPicture()));
    icon.addPixmap(QPixmap::fromImage(QImage::fromData(icon16(), "XPM")));
    return icon;
}

} // namespace VLVer
