// SPDX-License-Identifier: MIT
// A command button that reports the release of any mouse button over it.
#pragma once

#include <QPushButton>

class ClickButton : public QPushButton
{
    Q_OBJECT

public:
    explicit ClickButton(QWidget *parent = nullptr);

signals:
    void MouseUp(short button, short shift, int x, int y);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
};
