// SPDX-License-Identifier: MIT
// The design of the main window: every control in front-to-back order, in twips.
#pragma once

#include <QRgb>
#include <QString>

#include <array>

namespace Form1Design {

inline const QString Caption = QStringLiteral("Zandor");
constexpr int ClientWidth = 8055;
constexpr int ClientHeight = 3480;

// The face every explicit font of the design asks for.
inline const QString FontFace = QStringLiteral("ＭＳ Ｐゴシック");

enum class Kind { VersionControl, Timer, TextBox, CommandButton, Label, DigitSlot };

constexpr QRgb NoColour = 0; // design colours are opaque, so no real colour is 0

struct Font
{
    double points = 0; // 0: the default user-interface font
    bool bold = false;
    bool italic = false;
};

struct Control
{
    const char *name;
    Kind kind;
    int left, top, width, height;
    const char *caption; // UTF-8
    QRgb textColour;
    QRgb backColour; // NoColour: transparent, paints no background
    Font font;
    bool autoSize;
};

constexpr Font Default{};
constexpr Font Regular24{24, false, false};
constexpr Font Italic1125{11.25, false, true};
constexpr Font BoldItalic18{18, true, true};
constexpr Font BoldItalic1575{15.75, true, true};

// Front first: a control overlapping a later one is drawn in front of it.
constexpr std::array<Control, 22> Controls{{
    {"Vers", Kind::VersionControl, 120, 1800, 480, 480, "", NoColour, NoColour, Default, false},
    {"Timer2", Kind::Timer, 0, 0, 0, 0, "", NoColour, NoColour, Default, false},
    {"Text1", Kind::TextBox, 5640, 960, 2295, 495, "000000000", 0xFFFFFF00u, 0xFF000000u, Regular24, false},
    {"Command1", Kind::CommandButton, 1080, 1920, 3375, 615, "Click Me", NoColour, NoColour, Default, false},
    {"Timer1", Kind::Timer, 0, 0, 0, 0, "", NoColour, NoColour, Default, false},
    {"RnkName", Kind::Label, 5520, 3240, 2655, 375, "Velmora", 0xFFFF00FFu, NoColour, Italic1125, false},
    {"R3", Kind::DigitSlot, 7320, 2160, 540, 960, "", NoColour, NoColour, Default, false},
    {"R2", Kind::DigitSlot, 6720, 2160, 540, 960, "", NoColour, NoColour, Default, false},
    {"R1", Kind::DigitSlot, 6120, 2160, 540, 960, "", NoColour, NoColour, Default, false},
    {"Label9", Kind::Label, 5640, 1680, 1935, 375, "1st Record", 0xFFFFFFFFu, NoColour, BoldItalic18, false},
    {"Label8", Kind::Label, 6120, 480, 1695, 375, "Password", 0xFFFFFFFFu, NoColour, BoldItalic18, false},
    {"Label7", Kind::Label, 0, 1320, 2175, 255, "", NoColour, NoColour, Default, false},
    {"Label5", Kind::Label, 5640, 120, 1215, 375, "Record", 0xFFFFFFFFu, NoColour, BoldItalic1575, false},
    {"Label4", Kind::Label, 5520, 0, 2535, 4215, "", NoColour, 0xFF000000u, Default, false},
    {"C3", Kind::DigitSlot, 2400, 120, 540, 960, "", NoColour, NoColour, Default, false},
    {"T2", Kind::DigitSlot, 4680, 120, 540, 960, "", NoColour, NoColour, Default, false},
    {"T1", Kind::DigitSlot, 4080, 120, 540, 960, "", NoColour, NoColour, Default, false},
    {"Label3", Kind::Label, 3240, 840, 705, 315, "Time", 0xFFFFFFFFu, NoColour, BoldItalic1575, true},
    {"C2", Kind::DigitSlot, 1800, 120, 540, 960, "", NoColour, NoColour, Default, false},
    {"C1", Kind::DigitSlot, 1200, 120, 540, 960, "", NoColour, NoColour, Default, false},
    {"Label2", Kind::Label, 120, 840, 735, 375, "Click", 0xFFFFFFFFu, NoColour, BoldItalic1575, false},
    {"Label1", Kind::Label, 0, 0, 5535, 1215, "", NoColour, 0xFF000000u, Default, false},
}};

// The menu: top-level menus and their items; an empty caption is a separator line.
struct MenuItem
{
    const char *name;
    const char *caption;
    int level; // 0 menu bar, 1 under the last menu-bar entry
};

constexpr std::array<MenuItem, 11> Menu{{
    {"mnuGame", "ｹﾞｰﾑ(&G)", 0},
    {"mnuGameStart", "ｹﾞｰﾑｽﾀｰﾄ(&G)", 1},
    {"mnuGameStop", "中断(&S)", 1},
    {"b", "", 1},
    {"mnuEnd", "終了(&E)", 1},
    {"mnuOption", "ｵﾌﾟｼｮﾝ(&O)", 0},
    {"mnuSetting", "設定(&S)", 1},
    {"mnuHlp", "ﾍﾙﾌﾟ(&H)", 0},
    {"mnuHelp", "ﾍﾙﾌﾟ(&H)", 1},
    {"c", "", 1},
    {"mnuVersion", "ﾊﾞｰｼﾞｮﾝ情報(&V)", 1},
}};

// Texts of the handlers.
inline const QString ExitPrompt = QStringLiteral("終了してよろしいですか？");
inline const QString ExitTitle = QStringLiteral("Exit OK?");
inline const QString CountdownText3 = QStringLiteral("ゲーム開始まで あと 3 秒");
inline const QString CountdownText2 = QStringLiteral("ゲーム開始まで あと 2 秒");
inline const QString CountdownText1 = QStringLiteral("ゲーム開始まで あと 1 秒");
inline const QString RecordPrompt = QStringLiteral("Congration! 新スコア！！！！ 名前を入れて下さい。");
inline const QString RecordTitle = QStringLiteral("Congrations is Ranking Add");

inline const QString ControlLibraryFile = QStringLiteral("VLVer.ocx");
inline const QString HelpFile = QStringLiteral("zndr.hlp");
inline const QString VersionControlClass = QStringLiteral("{67A0B1E5-D084-11D1-BA4F-444553540000}");
constexpr qint32 VersionMember = 0x60030000;
inline const QString VersionTitle = QStringLiteral("Zandor");
inline const QString VersionText = QStringLiteral("1.01");
constexpr qint16 VersionModal = 1;

constexpr int OneSecond = 1000;
}
