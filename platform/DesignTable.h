// SPDX-License-Identifier: MIT
// One shape for every window's design, and the one reader that builds a window's controls from it.
// Header-only, so that the control library can use it without linking the game's platform library.
#pragma once

#include "DesignFrame.h"
#include "Twips.h"

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>

#include <array>
#include <cstdlib>
#include <functional>

namespace DesignTable {

// The face every explicit font of the designs asks for, and the installed face drawn to its metrics.
constexpr const char *Face = "ＭＳ Ｐゴシック";
constexpr const char *SubstituteFace = "Monapo";

// Lets the design face, and Japanese text in the default font, resolve to the substitute.
// Safe to call more than once.
inline void substituteFaces()
{
    const QString substitute = QString::fromUtf8(SubstituteFace);
    for (const QString &family : {QString::fromUtf8(Face), QGuiApplication::font().family()}) {
        if (!QFont::substitutes(family).contains(substitute, Qt::CaseInsensitive))
            QFont::insertSubstitution(family, substitute);
    }
}

enum class Kind {
    Invisible,     // timers and controls that show nothing while the program runs
    Label,
    Picture,       // an empty picture slot
    TextBox,
    CommandButton,
    OptionButton,
    Frame,
    Line,
};

struct Colour
{
    enum class From : unsigned char { Transparent, Rgb, System };
    From from = From::Transparent;
    unsigned value = 0;
};
constexpr Colour Transparent{};
constexpr Colour rgb(unsigned value) { return {Colour::From::Rgb, value}; }
// A platform colour index: 3 inactive title bar, 5 window background, 9 title-bar text,
// 12 application workspace, 13 highlight, 15 button face.
constexpr Colour systemColour(unsigned index) { return {Colour::From::System, index}; }

struct Font
{
    double points = 0; // 0: the default user-interface font
    bool bold = false;
    bool italic = false;
    bool underline = false;
};
constexpr Font DefaultFont{};

enum class Align { Left, Centre, Right };

enum Flag : unsigned {
    AutoSize = 1,   // sizes itself to its text; other labels wrap within their box
    Locked = 2,     // read-only text box
    Selected = 4,   // the option button selected at design
    Borderless = 8, // a text box without border
};

struct Control
{
    const char *name;
    Kind kind;
    int left, top, width, height; // twips, relative to the container
    const char *caption;          // UTF-8
    Colour text = Transparent;    // Transparent: the platform's text colour
    Colour back = Transparent;    // Transparent: paints no background of its own
    Font font = DefaultFont;
    Align align = Align::Left;
    unsigned flags = 0;
    const char *container = nullptr; // a frame of the same table, or the window
};

// A line of the design, from (x1, y1) to (x2, y2), both ends drawn, one pixel wide.
constexpr Control line(const char *name, int x1, int y1, int x2, int y2, Colour colour,
                       const char *container = nullptr)
{
    const int left = x1 < x2 ? x1 : x2, top = y1 < y2 ? y1 : y2;
    const int width = (x1 < x2 ? x2 - x1 : x1 - x2) + Twips::PerPixel;
    const int height = (y1 < y2 ? y2 - y1 : y1 - y2) + Twips::PerPixel;
    return {name, Kind::Line, left, top, width, height, "", Transparent, colour, DefaultFont, Align::Left, 0, container};
}

template<std::size_t N>
struct Window
{
    const char *caption;
    int clientWidth, clientHeight; // twips
    std::array<Control, N> controls; // front first: a control overlapping a later one is drawn in front
};

inline QColor colour(const Colour &colour)
{
    if (colour.from == Colour::From::Rgb)
        return QColor::fromRgb(QRgb(0xFF000000u | colour.value));
    const QPalette palette = QGuiApplication::palette();
    switch (colour.value) {
    case 3: return palette.color(QPalette::Mid);        // inactive title bar
    case 5: return palette.color(QPalette::Base);       // window background
    case 9: return palette.color(QPalette::Light);      // title-bar text
    case 12: return palette.color(QPalette::Dark);      // application workspace
    case 13: return palette.color(QPalette::Highlight); // highlight
    case 15: return palette.color(QPalette::Button);    // button face
    default: return palette.color(QPalette::WindowText);
    }
}

inline QFont font(const Font &design, const QFont &fallback)
{
    if (design.points <= 0)
        return fallback;
    QFont result(QString::fromUtf8(Face));
    result.setPointSizeF(design.points);
    result.setWeight(design.bold ? QFont::Bold : QFont::Normal);
    result.setItalic(design.italic);
    result.setUnderline(design.underline);
    return result;
}

inline void setColour(QWidget *widget, QPalette::ColorRole role, const Colour &design)
{
    if (design.from == Colour::From::Transparent)
        return;
    QPalette palette = widget->palette();
    palette.setColor(role, colour(design));
    widget->setPalette(palette);
}

inline Qt::Alignment alignment(Align align)
{
    switch (align) {
    case Align::Centre: return Qt::AlignHCenter | Qt::AlignTop;
    case Align::Right: return Qt::AlignRight | Qt::AlignTop;
    case Align::Left: break;
    }
    return Qt::AlignLeft | Qt::AlignTop;
}

// Makes the widget for a control that needs a class of the window's own; nullptr: the kind's own.
using Maker = std::function<QWidget *(const Control &design, QWidget *parent)>;

// Builds the controls of a table into the window's client widget, in front-to-back order, and
// returns them by name. Invisible controls get no widget.
template<std::size_t N>
QHash<QString, QWidget *> build(QWidget *client, const std::array<Control, N> &controls, const Maker &make = {})
{
    QHash<QString, QWidget *> built;
    QList<QWidget *> frontToBack;
    for (const Control &design : controls) {
        if (design.kind == Kind::Invisible)
            continue;
        QWidget *parent = design.container ? built.value(QString::fromUtf8(design.container)) : client;
        if (!parent)
            std::abort(); // a container must come before what it holds
        const QString caption = QString::fromUtf8(design.caption);
        QWidget *widget = make ? make(design, parent) : nullptr;
        if (!widget) {
            switch (design.kind) {
            case Kind::Invisible: break;
            case Kind::Label: widget = new QLabel(parent); break;
            case Kind::Picture: widget = new QLabel(parent); break;
            case Kind::TextBox: widget = new QLineEdit(parent); break;
            case Kind::CommandButton: widget = new QPushButton(parent); break;
            case Kind::OptionButton: widget = new QRadioButton(parent); break;
            case Kind::Frame: widget = new DesignFrame(parent); break;
            case Kind::Line: widget = new QFrame(parent); break;
            }
        }
        widget->setObjectName(QString::fromUtf8(design.name));
        widget->setFont(font(design.font, widget->font()));
        widget->setGeometry(Twips::rect(design.left, design.top, design.width, design.height));

        if (auto *label = qobject_cast<QLabel *>(widget)) {
            label->setTextFormat(Qt::PlainText);
            label->setAlignment(alignment(design.align));
            label->setWordWrap(!(design.flags & AutoSize));
            label->setText(caption);
            setColour(label, QPalette::WindowText, design.text);
            setColour(label, QPalette::Window, design.back);
        } else if (auto *box = qobject_cast<QLineEdit *>(widget)) {
            box->setFrame(!(design.flags & Borderless));
            box->setReadOnly(design.flags & Locked);
            box->setTextMargins(0, 0, 0, 0);
            box->setAlignment((alignment(design.align) & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter);
            box->setText(caption);
            box->setCursorPosition(0);
            setColour(box, QPalette::Text, design.text);
            setColour(box, QPalette::Base, design.back);
        } else if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
            button->setText(caption);
            if (auto *push = qobject_cast<QPushButton *>(button)) {
                // No button of a design is the window's default one.
                push->setAutoDefault(false);
                push->setDefault(false);
            }
            button->setChecked(design.flags & Selected);
            setColour(button, QPalette::ButtonText, design.text);
        } else if (auto *frame = qobject_cast<QGroupBox *>(widget)) {
            frame->setTitle(caption);

        } else {
            setColour(widget, QPalette::Window, design.back);
        }
        if (design.back.from != Colour::From::Transparent)
            widget->setAutoFillBackground(true);
        if (design.flags & AutoSize)
            widget->adjustSize();
        built.insert(widget->objectName(), widget);
        frontToBack.append(widget);
    }
    // Raising from the back leaves the first control in front.
    for (auto it = frontToBack.crbegin(); it != frontToBack.crend(); ++it)
        (*it)->raise();
    return built;
}

} // namespace DesignTable
