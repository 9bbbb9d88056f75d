// SPDX-License-Identifier: MIT
// The design of the main window: every control in front-to-back order, in twips.
#pragma once

#include "DesignTable.h"

#include <QString>

namespace Form1Design {

using namespace DesignTable;

// The digits in a font's name are its size in points, 1125 standing for 11.25 and 1575 for 15.75.
constexpr Font Regular24{.points = 24};
constexpr Font Italic1125{.points = 11.25, .italic = true};
constexpr Font BoldItalic18{.points = 18, .bold = true, .italic = true};
constexpr Font BoldItalic1575{.points = 15.75, .bold = true, .italic = true};
constexpr Colour Black = rgb(0x000000), White = rgb(0xFFFFFF);

// A box is left, top, width and height. At 96 dpi 15 twips make a pixel, so the client area of
// 8055 by 3480 is 537 by 232. The order matters: the black panels Label4 and Label1 come after the
// controls that lie on them and would cover these if moved up. Form1::buildControls finds controls
// by these names and casts them by kind, so a change of either must be made there too. The
// captions of Label2, Label3, Label8 and Label9 also serve as accessible names.
inline constexpr Window Design{"Zandor", 8055, 3480, {
    {.name = "Vers", .kind = Kind::Invisible, .box = {120, 1800, 480, 480}},
    {.name = "Timer2", .kind = Kind::Invisible},
    {.name = "Text1", .kind = Kind::TextBox, .box = {5640, 960, 2295, 495}, .caption = "000000000", .text = rgb(0xFFFF00),
     .back = Black, .font = Regular24, .flags = Locked | Borderless},
    {.name = "Command1", .kind = Kind::CommandButton, .box = {1080, 1920, 3375, 615}, .caption = "Click Me"},
    {.name = "Timer1", .kind = Kind::Invisible},
    {.name = "RnkName", .kind = Kind::Label, .box = {5520, 3240, 2655, 375}, .caption = "Velmora", .text = rgb(0xFF00FF),
     .font = Italic1125},
    {.name = "R3", .kind = Kind::Picture, .box = {7320, 2160, 540, 960}},
    {.name = "R2", .kind = Kind::Picture, .box = {6720, 2160, 540, 960}},
    {.name = "R1", .kind = Kind::Picture, .box = {6120, 2160, 540, 960}},
    {.name = "Label9", .kind = Kind::Label, .box = {5640, 1680, 1935, 375}, .caption = "1st Record", .text = White, .font = BoldItalic18},
    {.name = "Label8", .kind = Kind::Label, .box = {6120, 480, 1695, 375}, .caption = "Password", .text = White, .font = BoldItalic18},
    {.name = "Label7", .kind = Kind::Label, .box = {0, 1320, 2175, 255}},
    {.name = "Label5", .kind = Kind::Label, .box = {5640, 120, 1215, 375}, .caption = "Record", .text = White, .font = BoldItalic1575},
    {.name = "Label4", .kind = Kind::Label, .box = {5520, 0, 2535, 4215}, .back = Black},
    {.name = "C3", .kind = Kind::Picture, .box = {2400, 120, 540, 960}},
    {.name = "T2", .kind = Kind::Picture, .box = {4680, 120, 540, 960}},
    {.name = "T1", .kind = Kind::Picture, .box = {4080, 120, 540, 960}},
    {.name = "Label3", .kind = Kind::Label, .box = {3240, 840, 705, 315}, .caption = "Time", .text = White, .font = BoldItalic1575,
     .flags = AutoSize},
    {.name = "C2", .kind = Kind::Picture, .box = {1800, 120, 540, 960}},
    {.name = "C1", .kind = Kind::Picture, .box = {1200, 120, 540, 960}},
    {.name = "Label2", .kind = Kind::Label, .box = {120, 840, 735, 375}, .caption = "Click", .text = White, .font = BoldItalic1575},
    {.name = "Label1", .kind = Kind::Label, .box = {0, 0, 5535, 1215}, .back = Black},
}};

// Texts of the handlers.
inline const QString ExitPrompt = QStringLiteral("終了してよろしいですか？");
inline const QString ExitTitle = QStringLiteral("Exit OK?");
// Timer2_Timer shows the three texts at ticks 1, 2 and 3; tick 4 clears the label and starts the
// game clock, four intervals after the start command.
inline const QString CountdownText3 = QStringLiteral("ゲーム開始まで あと 3 秒");
inline const QString CountdownText2 = QStringLiteral("ゲーム開始まで あと 2 秒");
inline const QString CountdownText1 = QStringLiteral("ゲーム開始まで あと 1 秒");
inline const QString RecordPrompt = QStringLiteral("Congration! 新スコア！！！！ 名前を入れて下さい。");
inline const QString RecordTitle = QStringLiteral("Congrations is Ranking Add");

// Form_Load registers this library from the program's folder, which has to happen before
// mnuVersion_Click first creates the control.
inline const QString ControlLibraryFile = QStringLiteral("VLVer.ocx");
inline const QString HelpFile = QStringLiteral("zndr.hlp");
inline const QString VersionTitle = QStringLiteral("Zandor");
inline const QString VersionText = QStringLiteral("1.01");
// Goes into the version call as the third argument, after title and text, wrapped as a 16-bit
// integer.
constexpr qint16 VersionModal = 1;

// In milliseconds, for the countdown and the game alike: Timer1_Timer ends the game at its tenth
// tick, so a longer interval would stretch both.
constexpr int OneSecond = 1000;
}
