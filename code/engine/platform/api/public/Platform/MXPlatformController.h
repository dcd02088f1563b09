// Platform controllers: one object per input device the providers announce (the keyboard with the mouse,
// each pad). Shared by the providers, the platform input service, the users, the players and the game
// through counted references (atomic counts: held from several threads); the game tells devices apart by
// id, never by address.
#pragma once

#include "Foundation/MXRefCounter.h"

#include <atomic>
#include <cstdint>

class MXPlatform_User;

// Kinds as GetDeviceKind answers them.
inline constexpr uint32_t MX_CONTROLLER_KIND_KEYBOARD_MOUSE = 0;
inline constexpr uint32_t MX_CONTROLLER_KIND_GAMEPAD = 1;

// Which provider announced a controller (the announcement's device value).
inline constexpr int32_t MX_CONTROLLER_PROVIDER_SDLJOYSTICK = 0;
inline constexpr int32_t MX_CONTROLLER_PROVIDER_SDLGAMECONTROLLER = 1;

// No platform user is engaged on the controller.
inline constexpr int64_t MX_CONTROLLER_NO_USER = -1;

class MXPlatform_Controller : public MXRefCounter
{
public:
    virtual uint64_t GetId() const = 0;
    // The user engaged on the controller, or null; no reference is added. Main thread.
    virtual MXPlatform_User* GetUser() const = 0;
    // Nonzero while connected.
    virtual int32_t IsConnected() const = 0;
    // 0 keyboard and mouse, 1 gamepad.
    virtual uint32_t GetDeviceKind() const = 0;
    // Constant answers here; other platforms give them meaning.
    virtual bool ControllerQueryFirst() const { return false; }
    virtual bool ControllerQuerySecond() const { return true; }
    virtual bool ControllerQueryThird() const { return true; }
    virtual bool ControllerQueryFourth() const { return true; }
    // The colour of the pad's light, on pads that have one. Any thread: the pad's provider applies it on
    // the main thread.
    virtual void SetLightColor(uint8_t red, uint8_t green, uint8_t blue)
    {
        (void)red;
        (void)green;
        (void)blue;
    }
    // For the provider: a colour asked for since the last call (0xRRGGBB); false when none is new.
    virtual bool TakeLightColor(uint32_t& rgb)
    {
        (void)rgb;
        return false;
    }
};

// The controller the platform input service makes for each announcement.
class MXPlatformController_SDL final : public MXPlatform_Controller
{
public:
    MXPlatformController_SDL(uint64_t id, int32_t kind, int32_t provider, int32_t index, bool connected,
                             int64_t userId)
        : m_uqId(id), m_iKind(kind), m_ulConnected(connected ? 1u : 0u), m_iUserId(userId),
          m_iProvider(provider), m_iIndex(index)
    {
    }

    uint64_t GetId() const override { return m_uqId; }
    MXPlatform_User* GetUser() const override;
    int32_t IsConnected() const override { return static_cast<int32_t>(m_ulConnected); }
    uint32_t GetDeviceKind() const override { return static_cast<uint32_t>(m_iKind); }
    int32_t GetProvider() const { return m_iProvider; }
    int32_t GetIndex() const { return m_iIndex; }
    // Only the low byte carries the state.
    void SetConnected(bool connected) { m_ulConnected = (m_ulConnected & ~0xFFu) | (connected ? 1u : 0u); }
    int64_t GetUserId() const { return m_iUserId; }
    void SetLightColor(uint8_t red, uint8_t green, uint8_t blue) override
    {
        m_ulLightColor.store(kLightAsked | kLightPending | (uint32_t(red) << 16) | (uint32_t(green) << 8) |
                             blue);
    }
    bool TakeLightColor(uint32_t& rgb) override
    {
        const uint32_t light = m_ulLightColor.fetch_and(~kLightPending);
        rgb = light & 0xFFFFFFu;
        return (light & kLightPending) != 0;
    }
    // The last colour asked for (0xRRGGBB), or -1 when none was.
    int64_t GetLightColor() const
    {
        const uint32_t light = m_ulLightColor.load();
        return (light & kLightAsked) ? int64_t(light & 0xFFFFFFu) : -1;
    }

private:
    static constexpr uint32_t kLightAsked = 1u << 24;
    static constexpr uint32_t kLightPending = 1u << 25;

    uint64_t m_uqId;
    int32_t m_iKind;
    uint32_t m_ulConnected;
    int64_t m_iUserId;
    int32_t m_iProvider;
    int32_t m_iIndex;
    std::atomic<uint32_t> m_ulLightColor{0};
};
