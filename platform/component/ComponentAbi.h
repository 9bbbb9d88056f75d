// SPDX-License-Identifier: MIT
// Binary interface between the component layer and the libraries it loads. Both sides link
// the same Qt, so identifiers and arguments cross as Qt types.
#pragma once

#include <QUuid>
#include <QVariantList>

#include <cstdint>

class QPainter;

namespace Component {

// Negative results are failures; 0 and 1 are the two successes.
using Result = std::int32_t;

inline constexpr bool succeeded(Result r) { return r >= 0; }

namespace Results {
inline constexpr Result Ok = 0;
inline constexpr Result False = 1;
inline constexpr Result NoInterface = static_cast<Result>(0x80004002u);
inline constexpr Result InvalidPointer = static_cast<Result>(0x80004003u);
inline constexpr Result Fail = static_cast<Result>(0x80004005u);
inline constexpr Result OutOfMemory = static_cast<Result>(0x8007000Eu);
inline constexpr Result InvalidArgument = static_cast<Result>(0x80070057u);
inline constexpr Result NoAggregation = static_cast<Result>(0x80040110u);
inline constexpr Result ClassNotAvailable = static_cast<Result>(0x80040111u);
inline constexpr Result WrongThread = static_cast<Result>(0x8001010Eu);
inline constexpr Result MemberNotFound = static_cast<Result>(0x80020003u);
inline constexpr Result TypeMismatch = static_cast<Result>(0x80020005u);
inline constexpr Result BadParameterCount = static_cast<Result>(0x8002000Eu);
inline constexpr Result RegistrationFailed = static_cast<Result>(0x80040200u);
} // namespace Results

// Reference-counted base of every interface; the count starts at 1 for the caller.
class Unknown
{
public:
    virtual Result queryInterface(const QUuid &iid, void **object) = 0;
    virtual std::uint32_t addRef() = 0;
    virtual std::uint32_t release() = 0;

protected:
    ~Unknown() = default;
};

class ClassFactory : public Unknown
{
public:
    // outer must be null: aggregation is not supported.
    virtual Result createInstance(Unknown *outer, const QUuid &iid, void **object) = 0;
    // A lock keeps the library loaded without a live object.
    virtual Result lockServer(bool lock) = 0;

protected:
    ~ClassFactory() = default;
};

class Dispatch : public Unknown
{
public:
    // The caller's arguments in call order, by reference; a member reads them and leaves them as they are.
    virtual Result invoke(std::int32_t memberId, QVariantList &arguments) = 0;

protected:
    ~Dispatch() = default;
};

// A control's extent in twips, as a container sets it, and its design-time picture.
class ControlExtent : public Unknown
{
public:
    virtual Result setExtent(std::int32_t widthTwips, std::int32_t heightTwips) = 0;
    virtual Result extent(std::int32_t *widthTwips, std::int32_t *heightTwips) = 0;
    virtual Result paint(QPainter *painter) = 0;

protected:
    ~ControlExtent() = default;
};

inline constexpr QUuid UnknownId{0xD6996392, 0xEA82, 0x44E9, 0x8A, 0x3E, 0x6E, 0x57, 0x4E, 0xA1, 0xE1, 0x42};
inline constexpr QUuid ClassFactoryId{0x640403BD, 0xC472, 0x481C, 0x96, 0xF4, 0x1D, 0xF0, 0x35, 0xB5, 0x0E, 0x6E};
inline constexpr QUuid DispatchId{0x6BE8F81C, 0xEFEC, 0x45B3, 0xBD, 0xB7, 0x0D, 0x6A, 0x26, 0x62, 0x9B, 0x49};
inline constexpr QUuid ControlExtentId{0xBC6C63D1, 0x0690, 0x4D05, 0xBE, 0x00, 0xEC, 0xBA, 0xC4, 0x07, 0xBC, 0x20};

// Entry points a component library exports by these names.
using RegisterServerFunction = Result (*)();
using UnregisterServerFunction = Result (*)();
using GetClassObjectFunction = Result (*)(const QUuid *clsid, const QUuid *iid, void **object);
using CanUnloadNowFunction = Result (*)();

// "{67A0B1E5-D084-11D1-BA4F-444553540000}": the form the registry and messages use.
inline QString idText(const QUuid &id)
{
    return id.toString(QUuid::WithBraces).toUpper();
}

} // namespace Component
