// SPDX-License-Identifier: MIT
// What the program sets up on its application object before the main window exists.
#pragma once

class QTranslator;

class ApplicationSetup
{
public:
    // Maps the design's Japanese face to an installed one and loads Qt's own Japanese
    // translation into translator, so that standard buttons read in Japanese in any locale.
    // False when the translation could not be loaded.
    static bool apply(QTranslator &translator);
};
