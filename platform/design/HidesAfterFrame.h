// SPDX-License-Identifier: MIT
// A window that leaves the screen only once FrameWait allows, whether it is hidden or closed.
#pragma once

#include "FrameWait.h"

template <class Window>
class HidesAfterFrame : public Window
{
public:
    using Window::Window;

    void setVisible(bool visible) override
    {
        if (!visible)
            FrameWait::beforeGoing(this);
        Window::setVisible(visible);
    }
};
