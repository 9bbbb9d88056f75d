// SPDX-License-Identifier: MIT
// A label that reports mouse down, mouse up and click to its window's handlers.
#pragma once

#include <QLabel>

#include <functional>

namespace VLVer {

class LinkLabel final : public QLabel
{
public:
    using QLabel::QLabel;

    std::function<void()> onMouseDown;
    std::function<void()> onMouseUp;
    std::function<void()> onClick;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_mainButtonDown = false;
};

} // namespace VLVer
