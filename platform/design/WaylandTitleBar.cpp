// SPDX-License-Identifier: MIT
#include "WaylandTitleBar.h"

#include "DesktopWindow.h"

#include <QEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QToolButton>
#include <QWindow>

namespace {
// Texts are made at run time: the about window's copy of this code lives in a loaded library,
// and Qt may keep a text after the window has gone.
QString text(const char *utf8) { return QString::fromUtf8(utf8); }

constexpr Qt::WindowFlags TitleBarHints = Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
    | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint | Qt::WindowContextHelpButtonHint
    | Qt::WindowFullscreenButtonHint;
}

WaylandTitleBar *WaylandTitleBar::find(const QWidget *window)
{
    return dynamic_cast<WaylandTitleBar *>(window->findChild<QWidget *>(text("titleBar"), Qt::FindDirectChildrenOnly));
}

void WaylandTitleBar::attach(QWidget *window)
{
    if (DesktopWindow::onWayland() && !window->testAttribute(Qt::WA_WState_Created))
        add(window);
}

WaylandTitleBar *WaylandTitleBar::add(QWidget *window)
{
    if (auto *bar = find(window))
        return bar;
    const Qt::WindowFlags asked = window->windowFlags();
    // Flags change only before the native window exists: a change later would make a new one.
    // Qt drops the frameless hint while any title-bar hint is set; the bar keeps what they asked.
    window->setWindowFlags((asked & ~TitleBarHints) | Qt::FramelessWindowHint);
    const QList<QWidget *> contents = window->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    auto *bar = new WaylandTitleBar(window, asked);
    const int height = bar->height();
    if (window->layout()) {
        QMargins margins = window->contentsMargins();
        margins.setTop(margins.top() + height);
        window->setContentsMargins(margins);
    } else {
        // A window of fixed places: everything moves down, and the window grows by the bar.
        for (QWidget *child : contents) {
            if (!child->isWindow())
                child->move(child->pos() + QPoint(0, height));
        }
        const bool fixed = window->minimumSize() == window->maximumSize();
        const QSize size = window->size() + QSize(0, height);
        if (fixed)
            window->setFixedSize(size);
        else
            window->resize(size);
    }
    bar->place();
    return bar;
}

int WaylandTitleBar::extra(const QWidget *window)
{
    const WaylandTitleBar *bar = find(window);
    return bar ? bar->height() : 0;
}

WaylandTitleBar::WaylandTitleBar(QWidget *window, Qt::WindowFlags asked)
    : QWidget(window)
    , m_window(window)
{
    setObjectName(text("titleBar"));
    setAccessibleName(text("タイトル バー"));
    setFixedHeight(fontMetrics().height() + 12);
    // Buttons the window's flags do not ask for are not there at all: no maximize on any window.
    if (asked & Qt::WindowCloseButtonHint)
        connect(button(QStyle::SP_TitleBarCloseButton, text("閉じる")), &QToolButton::clicked, window,
                &QWidget::close);
    if (asked & Qt::WindowMinimizeButtonHint)
        connect(button(QStyle::SP_TitleBarMinButton, text("最小化")), &QToolButton::clicked, window,
                &QWidget::showMinimized);
    window->installEventFilter(this);
}

QToolButton *WaylandTitleBar::button(QStyle::StandardPixmap icon, const QString &name)
{
    auto *button = new QToolButton(this);
    button->setIcon(style()->standardIcon(icon, nullptr, this));
    button->setAccessibleName(name);
    button->setToolTip(name);
    button->setAutoRaise(true);
    // Keyboard focus stays with the window's own controls and their tab order.
    button->setFocusPolicy(Qt::NoFocus);
    m_buttons.append(button);
    return button;
}

void WaylandTitleBar::place()
{
    setGeometry(0, 0, m_window->width(), height());
    raise();
    const int side = height() - 4;
    int right = width() - 2;
    for (QToolButton *button : std::as_const(m_buttons)) {
        right -= side;
        button->setGeometry(right, 2, side, side);
    }
}

bool WaylandTitleBar::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Resize:
        place();
        break;
    case QEvent::WindowTitleChange:
    case QEvent::ActivationChange:
        update();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void WaylandTitleBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Button));
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(0, height() - 1, width() - 1, height() - 1);
    const int buttons = int(m_buttons.size()) * (height() - 4) + 2;
    // Centred in the window, clear of the buttons on either side.
    const QRect caption = rect().adjusted(buttons + 4, 0, -buttons - 4, 0);
    painter.setPen(palette().color(m_window->isActiveWindow() ? QPalette::Active : QPalette::Inactive,
                                   QPalette::ButtonText));
    painter.drawText(caption, Qt::AlignCenter,
                     fontMetrics().elidedText(m_window->windowTitle(), Qt::ElideRight, caption.width()));
}

void WaylandTitleBar::mousePressEvent(QMouseEvent *event)
{
    // The compositor moves the window: a client cannot place its own windows on Wayland.
    if (event->button() == Qt::LeftButton && m_window->windowHandle())
        m_window->windowHandle()->startSystemMove();
    event->accept();
}
