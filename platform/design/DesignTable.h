// SPDX-License-Identifier: MIT
// One shape for every window's design, and the one reader that builds a window's controls from it.
#pragma once

#include "Twips.h"

#include <QColor>
#include <QHash>
#include <QString>

#include <cstddef>
#include <functional>
#include <span>
#include <stdexcept>

class QWidget;

namespace DesignTable {

// The face every explicit font of the designs asks for, and the installed face drawn to its metrics.
constexpr const char *Face = "ＭＳ Ｐゴシック";
constexpr const char *SubstituteFace = "Monapo";

// Lets the design face, and Japanese text in the default font, resolve to the substitute.
// Safe to call more than once.
void substituteFaces();

enum class Kind {
    Invisible, // timers and controls that show nothing while the program runs
    Label,
    Picture, // an empty picture slot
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

enum class Align { Left, Centre, Right };

enum Flag : unsigned {
    AutoSize = 1,   // sizes itself to its text; other labels wrap within their box
    Locked = 2,     // read-only text box
    Selected = 4,   // the option button selected at design
    Borderless = 8, // a text box without border
};

// Left, top, width and height in twips, relative to the container.
struct Box
{
    int left = 0, top = 0, width = 0, height = 0;
};

struct Control
{
    const char *name;
    Kind kind;
    Box box{};
    const char *caption = ""; // UTF-8
    Colour text = Transparent; // Transparent: the platform's text colour
    Colour back = Transparent; // Transparent: paints no background of its own
    Font font{};               // the default: the platform's user-interface font
    Align align = Align::Left;
    unsigned flags = 0;
    const char *container = nullptr; // a frame earlier in the same table; nullptr: the window
};

// A line of the design, from (x1, y1) to (x2, y2), both ends drawn, one pixel wide.
constexpr Control line(const char *name, int x1, int y1, int x2, int y2, Colour colour,
                       const char *container = nullptr)
{
    const int left = x1 < x2 ? x1 : x2, top = y1 < y2 ? y1 : y2;
    const int width = (x1 < x2 ? x2 - x1 : x1 - x2) + Twips::PerPixel;
    const int height = (y1 < y2 ? y2 - y1 : y1 - y2) + Twips::PerPixel;
    return {.name = name, .kind = Kind::Line, .box = {left, top, width, height}, .back = colour, .container = container};
}

// The number of controls follows from the rows written.
template<std::size_t N>
struct Window
{
    const char *caption;
    int clientWidth, clientHeight; // twips
    Control controls[N]; // front first: a control overlapping a later one is drawn in front
};

// A table that cannot be built as written.
class TableError : public std::logic_error
{
public:
    using std::logic_error::logic_error;
};

QColor colour(const Colour &colour);

// Makes the widget for a control that needs a class of the window's own; nullptr: the kind's own.
using Maker = std::function<QWidget *(const Control &design, QWidget *parent)>;

// Builds the controls of a table into the window's client widget, in front-to-back order, and
// returns them by name. Invisible controls get no widget.
QHash<QString, QWidget *> build(QWidget *client, std::span<const Control> controls, const Maker &make = {});

} // namespace DesignTable
