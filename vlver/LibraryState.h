// SPDX-License-Identifier: MIT
// What keeps the library loaded: live objects, server locks and open about windows.
#pragma once

namespace VLVer {

class LibraryState
{
public:
    static void objectCreated();
    static void objectDestroyed();
    static void lockServer(bool lock);
    static void windowCreated();
    static void windowDestroyed();

    // Unloading with any of them alive would leave Qt holding code that is gone.
    static bool canUnload();
};

} // namespace VLVer
