// SPDX-License-Identifier: MIT
// A frame drawn as designs draw it: the caption sits on the top line, which runs through the
// middle of its text, and the controls inside keep their places relative to the outer edge.
#pragma once

#include <QGroupBox>

class DesignFrame : public QGroupBox
{
public:
    using QGroupBox::QGroupBox;

protected:
    void paintEvent(QPaintEvent *) override;
};
