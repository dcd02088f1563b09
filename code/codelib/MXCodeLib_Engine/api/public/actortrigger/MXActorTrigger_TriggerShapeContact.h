// The event a trigger shape sends its actor when a relevant other trigger shape enters, stays inside or
// leaves it.
#pragma once

#include "actortrigger/MXActorTrigger.h"

#include <cstdint>

class MXProjectData_ContactTag;

struct MXActorTrigger_TriggerShapeContact_Payload
{
    MX_DECLARE_REFLECTED_TYPE(MXActorTrigger_TriggerShapeContact_Payload)

    static constexpr uint32_t kEnter = 0;
    static constexpr uint32_t kStay = 1;
    static constexpr uint32_t kLeave = 2;

    // Whether actor B's trigger shape carries the tag; false, with a warning, when B has no trigger shape.
    bool DoesOtherActorHaveTag(const MXProjectData_ContactTag* tag) const;
    // After a read from the network: the actors of the current world with the two ids.
    void PostLoad();

    MXActorEntry* m_pActorA = nullptr; // the actor whose shape reports
    MXActorEntry* m_pActorB = nullptr; // the other actor
    uint16_t m_ulNetworkIdActorA = 0;
    uint16_t m_ulNetworkIdActorB = 0;
    uint32_t m_ulData = 0;
};

class MXActorTrigger_TriggerShapeContact : public MXActorTrigger
{
    MX_DECLARE_ACTOR_TYPE(MXActorTrigger_TriggerShapeContact)
    MXReflectedDataType* GetPayloadType() const override
    {
        return MXActorTrigger_TriggerShapeContact_Payload::GetReflectedDataType();
    }
};
