// SPDX-License-Identifier: MIT
// A loadable library that is not a component library: it exports none of the entry points.
extern "C" __attribute__((visibility("default"))) int zndrNotAComponent()
{
    return 42;
}
