// SPDX-License-Identifier: MIT
// The about window: maker, title, version, copyright and two links that the desktop opens.
#pragma once

#include "HidesAfterFrame.h"

#include <QWidget>

class QLabel;
class QPushButton;

namespace VLVer {

class LinkLabel;

class Form1 final : public HidesAfterFrame<QWidget>
{
public:
    // Built hidden from its design, with no owner window.
    Form1();
    ~Form1() override;

    // Returns once the window has closed; the window is gone by then.
    void showModal();
    // Returns at once; the window destroys itself when the user closes it.
    void showModeless();

    QLabel *Label2 = nullptr;
    QLabel *Label4 = nullptr;
    LinkLabel *Label5 = nullptr;
    LinkLabel *Label6 = nullptr;
    QPushButton *Command1 = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void Form_Resize();
    void Command1_Click();
    void Label5_MouseDown();
    void Label5_MouseUp();
    void Label5_Click();
    void Label6_MouseDown();
    void Label6_MouseUp();
    void Label6_Click();
    void OpenLink(const QString &document);
};

} // namespace VLVer
