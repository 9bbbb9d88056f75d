// SPDX-License-Identifier: MIT
#include "DisplayGroup.h"

#include "DigitDisplay.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QLabel>

namespace {
// Name: the group's heading; value and text: its digits.
class DisplayGroupAccessible : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    explicit DisplayGroupAccessible(DisplayGroup *group)
        : QAccessibleWidget(group, QAccessible::StaticText)
    {
    }

    // The cast must come before the pointer turns into void *: the text interface is the second
    // base, so its address differs from the object's own, and the caller casts the result straight
    // back to that interface.
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return digits();
        return QAccessibleWidget::text(t);
    }

    // The text interface: the digits, read-only, without selection or cursor.
    void selection(int, int *start, int *end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int startOffset, int endOffset) const override
    {
        const QString shown = digits();
        // A negative or too large end means the end of the digits. The start is then held between
        // 0 and that end, so the length is never negative: for "010", offsets 1 and -1 give "10",
        // and offsets 5 and 2 give an empty text.
        if (endOffset < 0 || endOffset > shown.size())
            endOffset = int(shown.size());
        startOffset = qBound(0, startOffset, endOffset);
        return shown.mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(digits().size()); }
    QRect characterRect(int) const override { return QRect(); }
    int offsetAtPoint(const QPoint &) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = offset;
        return QString();
    }

private:
    QString digits() const { return static_cast<DisplayGroup *>(widget())->digits(); }
};

// Qt offers an object's class name and then those of its base classes; a null answer passes the
// question on, so other widgets keep their usual interface.
QAccessibleInterface *displayGroupFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("DisplayGroup") && object && object->isWidgetType())
        return new DisplayGroupAccessible(static_cast<DisplayGroup *>(object));
    return nullptr;
}
}

DisplayGroup::DisplayGroup(const QString &name, const QList<QLabel *> &slots_, const DigitDisplay &strip,
                           QWidget *parent)
    : QWidget(parent)
    , m_slots(slots_)
    , m_strip(strip)
{
    // The initialiser of a static local runs once, so the first group installs the factory and
    // later groups skip it.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(displayGroupFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled)

    setObjectName(name);
    setAccessibleName(name);
    // Behind everything, taking no input and painting nothing: no one sees it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    // Uniting a null rectangle with a slot's gives the slot's own, so this grows into the bounding
    // box. Slot geometries are relative to their parent, which must therefore be this widget's
    // parent too.
    QRect area;
    for (QLabel *slot : m_slots) {
        area |= slot->geometry();
        slot->installEventFilter(this);
    }
    setGeometry(area);
    lower();
}

QString DisplayGroup::digits() const
{
    QString shown;
    for (const QLabel *slot : m_slots) {
        // A slot shares the strip's picture object, so equal cache keys identify the digit without
        // comparing pixels. A picture built separately would have another key and add nothing.
        const qint64 picture = slot->pixmap().cacheKey();
        for (int digit = 0; digit < 10; ++digit) {
            if (picture == m_strip.Img()[digit].cacheKey())
                shown += QChar(u'0' + digit);
        }
    }
    return shown;
}

bool DisplayGroup::eventFilter(QObject *watched, QEvent *event)
{
    // A slot repaints once its handler has set every digit of the change, so a reader hears
    // 09 after 10, never the 00 between the two steps. Without a reader nothing is computed.
    if (event->type() == QEvent::Paint && QAccessible::isActive()) {
        const QString shown = digits();
        // When 10 becomes 09 both slots may repaint, but the first paint reports the change and
        // the second finds it already told.
        if (shown != m_told) {
            QAccessibleTextUpdateEvent update(this, 0, m_told, shown);
            QAccessible::updateAccessibility(&update);
            m_told = shown;
        }
    }
    // The base class does not consume the event, so the slot still paints itself.
    return QWidget::eventFilter(watched, event);
}
