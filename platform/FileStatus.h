// SPDX-License-Identifier: MIT
// What a file's status can tell of its later changes.
#pragma once

#include <QtGlobal>

#include <sys/stat.h>
#include <time.h>

namespace FileStatus {

// File times advance in ticks of the system clock: a change within the tick of the last one
// would leave them as they are, so only a file left alone for a while is known by its status.
inline bool settled(const struct stat &status)
{
    struct timespec now = {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const auto ms = [](const struct timespec &t) { return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000; };
    return ms(now) - qMax(ms(status.st_mtim), ms(status.st_ctim)) > 100;
}

} // namespace FileStatus
