// Platform controllers: one object per input device the providers announce (the keyboard with the mouse,
// each pad). Shared by the providers, the platform input service and the game through counted references;
// the game tells devices apart by id, never by address.
#pragma once

#include "Foundation/MXRefCounter.h"

#include <cstdint>

// Kinds as GetKind answers them.
inline constexpr uint32_t MX_CONTROLLER_KIND_KEYBOARD_MOUSE = 0;
inline constexpr uint32_t MX_CONTROLLER_KIND_GAMEPAD = 1;

// Which provider announced a controller.
inline constexpr int32_t MX_CONTROLLER_PROVIDER_SDLJOYSTICK = 0;
inline constexpr int32_t MX_CONTROLLER_PROVIDER_SDLGAMECONTROLLER = 1;

class MXPlatform_Controller : public MXRefCounter
{
public:
    virtual uint64_t GetId() const = 0;
    // 0 keyboard and mouse, 1 gamepad.
    virtual uint32_t GetKind() const = 0;
};

// The controller the platform input service makes for each announcement.
class MXPlatformController_SDL final : public MXPlatform_Controller
{
public:
    MXPlatformController_SDL(uint64_t id, int32_t kind, int32_t provider, int32_t index, bool connected,
                             int64_t userId)
        : m_uqId(id), m_iKind(kind), m_iProvider(provider), m_iIndex(index), m_bConnected(connected),
          m_iUserId(userId)
    {
    }

    uint64_t GetId() const override { return m_uqId; }
    uint32_t GetKind() const override { return static_cast<uint32_t>(m_iKind); }
    int32_t GetProvider() const { return m_iProvider; }
    int32_t GetIndex() const { return m_iIndex; }
    bool IsConnected() const { return m_bConnected; }
    void SetConnected(bool connected) { m_bConnected = connected; }
    int64_t GetUserId() const { return m_iUserId; }

private:
    uint64_t m_uqId;
    int32_t m_iKind;
    int32_t m_iProvider;
    int32_t m_iIndex;
    bool m_bConnected;
    int64_t m_iUserId;
};
