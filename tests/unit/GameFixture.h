// SPDX-License-Identifier: MIT
// A main window as the program makes it, with timers that tick only when a test says so.
#pragma once

#include "Form1.h"
#include "IntervalTimer.h"

struct Game
{
    Game()
    {
        form.endProgram = [this] { ++ended; };
        form.Timer1->blockSignals(true);
        form.Timer2->blockSignals(true);
        form.Form_Load();
    }
    void startAndPlay()
    {
        form.mnuGameStart_Click();
        for (int tick = 0; tick < 4; ++tick)
            form.Timer2_Timer();
    }
    void release(short button, int times = 1)
    {
        for (int i = 0; i < times; ++i)
            form.Command1_MouseUp(button, 0, 10, 10);
    }
    void clockTicks(int ticks)
    {
        for (int i = 0; i < ticks; ++i)
            form.Timer1_Timer();
    }

    Form1 form;
    int ended = 0;
};
