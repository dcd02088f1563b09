// The single-player menu's screen: its two buttons become a pending action ("back" 0, "map" 2; 1 idle)
// that its state reads every frame. Main thread only.
#pragma once

#include "interfacecode/GHInterfaceCodes.h"

#include <cstdint>

class GHInterfaceCode_SingleplayerMenu final : public GHInterfaceCode_MovieScreen
{
    MX_DECLARE_TYPE(GHInterfaceCode_SingleplayerMenu)
    MX_DECLARE_REFLECTED_TYPE(GHInterfaceCode_SingleplayerMenu)

    enum eAction : int32_t
    {
        ACTION_BACK = 0,
        ACTION_IDLE = 1,
        ACTION_MAP = 2,
    };

    GHInterfaceCode_SingleplayerMenu() : GHInterfaceCode_MovieScreen({"buttonPushed"}) {}

    void InitBaseClass(MXInterfaceValue*) override {}
    bool HandleInput(MXInputState*) override { return false; }
    void OnCallback(const char* method, const MXInterfaceValue* values, uint32_t count) override;

    int32_t m_iAction = ACTION_IDLE;
};
