// SPDX-License-Identifier: MIT
// The design of the main window: every control in front-to-back order, in twips.
#pragma once

#include "DesignTable.h"

#include <QString>

#include <array>

namespace Form1Design {

using namespace DesignTable;

constexpr Font Regular24{24, false, false};
constexpr Font Italic1125{11.25, false, true};
constexpr Font BoldItalic18{18, true, true};
constexpr Font BoldItalic1575{15.75, true, true};
constexpr Colour Black = rgb(0x000000), White = rgb(0xFFFFFF);

// Front first: a control overlapping a later one is drawn in front of it.
constexpr Window<22> Design{"Zandor", 8055, 3480, {{
    {"Vers", Kind::Invisible, 120, 1800, 480, 480, ""},
    {"Timer2", Kind::Invisible, 0, 0, 0, 0, ""},
    {"Text1", Kind::TextBox, 5640, 960, 2295, 495, "000000000", rgb(0xFFFF00), Black, Regular24, Align::Left, Locked | Borderless},
    {"Command1", Kind::CommandButton, 1080, 1920, 3375, 615, "Click Me"},
    {"Timer1", Kind::Invisible, 0, 0, 0, 0, ""},
    {"RnkName", Kind::Label, 5520, 3240, 2655, 375, "Velmora", rgb(0xFF00FF), Transparent, Italic1125},
    {"R3", Kind::Picture, 7320, 2160, 540, 960, ""},
    {"R2", Kind::Picture, 6720, 2160, 540, 960, ""},
    {"R1", Kind::Picture, 6120, 2160, 540, 960, ""},
    {"Label9", Kind::Label, 5640, 1680, 1935, 375, "1st Record", White, Transparent, BoldItalic18},
    {"Label8", Kind::Label, 6120, 480, 1695, 375, "Password", White, Transparent, BoldItalic18},
    {"Label7", Kind::Label, 0, 1320, 2175, 255, ""},
    {"Label5", Kind::Label, 5640, 120, 1215, 375, "Record", White, Transparent, BoldItalic1575},
    {"Label4", Kind::Label, 5520, 0, 2535, 4215, "", Transparent, Black},
    {"C3", Kind::Picture, 2400, 120, 540, 960, ""},
    {"T2", Kind::Picture, 4680, 120, 540, 960, ""},
    {"T1", Kind::Picture, 4080, 120, 540, 960, ""},
    {"Label3", Kind::Label, 3240, 840, 705, 315, "Time", White, Transparent, BoldItalic1575, Align::Left, AutoSize},
    {"C2", Kind::Picture, 1800, 120, 540, 960, ""},
    {"C1", Kind::Picture, 1200, 120, 540, 960, ""},
    {"Label2", Kind::Label, 120, 840, 735, 375, "Click", White, Transparent, BoldItalic1575},
    {"Label1", Kind::Label, 0, 0, 5535, 1215, "", Transparent, Black},
}}};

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
inline const QString VersionTitle = QStringLiteral("Zandor");
inline const QString VersionText = QStringLiteral("1.01");
constexpr qint16 VersionModal = 1;

constexpr int OneSecond = 1000;
}
