// SPDX-License-Identifier: MIT
// Window designs are measured in twips; the screen at design resolution has 15 to a pixel.
#pragma once

#include <QRect>
#include <QSize>

namespace Twips {
constexpr int PerPixel = 15;

constexpr int toPixels(int twips)
{
    return twips / PerPixel;
}

inline QRect rect(int left, int top, int width, int height)
{
    return QRect(toPixels(left), toPixels(top), toPixels(width), toPixels(height));
}

inline QSize size(int width, int height)
{
    return QSize(toPixels(width), toPixels(height));
}
}
