/* SPDX-License-Identifier: MIT */
/* An X image pixel as 0xRRGGBB, whatever the visual's channel layout. Shared by the injector
   and the benchmarks' frame watcher. */
#pragma once

#include <X11/Xutil.h>

static inline int channelShift(unsigned long mask)
{
    int shift = 0;
    while (mask && !(mask & 1ul)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

static inline unsigned long toRgb(const Visual *visual, unsigned long pixel)
{
    const unsigned long r = (pixel & visual->red_mask) >> channelShift(visual->red_mask);
    const unsigned long g = (pixel & visual->green_mask) >> channelShift(visual->green_mask);
    const unsigned long b = (pixel & visual->blue_mask) >> channelShift(visual->blue_mask);
    return ((r & 0xff) << 16) | ((g & 0xff) << 8) | (b & 0xff);
}
