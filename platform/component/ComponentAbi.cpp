// SPDX-License-Identifier: MIT
// Text strings of the binary interface: the layer alone allocates and frees them.
#include "ComponentAbi.h"

#include <cstdlib>
#include <limits>

namespace {

// The length sits in front of the characters so that the text pointer itself reads as a
// NUL-terminated UTF-16 string.
constexpr std::size_t Header = sizeof(std::uint64_t);

} // namespace

extern "C" Component::Text componentTextAllocate(const char16_t *chars, std::uint32_t length)
{
    if (length > (std::numeric_limits<std::uint32_t>::max() - Header) / sizeof(char16_t) - 1)
        return nullptr;
    auto *block = static_cast<unsigned char *>(std::malloc(Header + (std::size_t(length) + 1) * sizeof(char16_t)));
    if (!block)
        return nullptr;
    *reinterpret_cast<std::uint64_t *>(block) = length;
    auto *text = reinterpret_cast<char16_t *>(block + Header);
    if (chars && length)
        std::memcpy(text, chars, length * sizeof(char16_t));
    else if (length)
        std::memset(text, 0, length * sizeof(char16_t));
    text[length] = u'\0';
    return text;
}

extern "C" void componentTextFree(Component::Text text)
{
    if (text)
        std::free(reinterpret_cast<unsigned char *>(text) - Header);
}

extern "C" std::uint32_t componentTextLength(const char16_t *text)
{
    if (!text)
        return 0;
    return static_cast<std::uint32_t>(*reinterpret_cast<const std::uint64_t *>(
        reinterpret_cast<const unsigned char *>(text) - Header));
}
