// SPDX-License-Identifier: MIT
// Counts of what keeps the library loaded.
#include "LibraryState.h"

#include <atomic>

namespace VLVer {

namespace {
std::atomic<long> g_objects{0};
std::atomic<long> g_locks{0};
std::atomic<long> g_windows{0};
} // namespace

void LibraryState::objectCreated() { ++g_objects; }
void LibraryState::objectDestroyed() { --g_objects; }

void LibraryState::lockServer(bool lock)
{
    if (lock) {
        ++g_locks;
        return;
    }
    // An unlock without a lock must not drive the count negative.
    long current = g_locks.load();
    while (current > 0 && !g_locks.compare_exchange_weak(current, current - 1)) {
    }
}

void LibraryState::windowCreated() { ++g_windows; }
void LibraryState::windowDestroyed() { --g_windows; }

bool LibraryState::canUnload()
{
    return g_objects.load() == 0 && g_locks.load() == 0 && g_windows.load() == 0;
}

} // namespace VLVer
