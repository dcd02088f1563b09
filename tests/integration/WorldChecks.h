// What the world tests on the sample share: finding an actor by its entry's name, a log of the contact
// events an actor hears, a bone's local rotation in a pose, and the check that nothing warned but the
// start-up's known absences.
#pragma once

#include "Animation/MXSkeletonPose.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "SampleChecks.h"
#include "SampleEngine.h"
#include "TestLog.h"
#include "actortrigger/MXActorTrigger_TriggerShapeContact.h"
#include "process/MXGameLogicInterface.h"
#include "world/MXWorldImpl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include <unistd.h>

inline MXQuaternion BoneLocalRotation(MXSkeletonPose& pose, uint32_t bone)
{
    MXVector3 position;
    MXQuaternion rotation;
    float scale = 0.0f;
    pose.GetBoneTransform(bone, TRANSFORMSPACE_LOCAL, position, rotation, scale);
    return rotation;
}

// The newest actor's serial: actors made later have higher ones. Serials, not addresses, tell new actors
// from old: an actor freed meanwhile may hand its address to a new one.
inline uint32_t NewestActorSerial(const MXWorld& world)
{
    uint32_t newest = 0;
    for (const MXActorEntry* actor : world.GetAllActors())
        newest = std::max(newest, actor->m_uiSerial);
    return newest;
}

// The sample game started in its data folder, with its log captured from the boot on; shut down at the
// end. m_pWorld is null when the game did not start its world.
struct tStartedSample
{
    tStartedSample()
    {
        EXPECT_EQ(chdir(MX_DATA_DIR), 0);
        m_Engine = BootSampleEngine();
        m_pFramework = m_Engine.m_pFramework;
        m_pFramework->SetFrameLimit(1);
        StartGame(m_Engine.m_pResources, m_pFramework);
        m_pWorld = static_cast<MXWorldImpl*>(MXGameLogicInterface::GetInstance()->GetWorld());
    }
    ~tStartedSample()
    {
        m_pFramework->Shutdown();
        delete m_Engine.m_pResources;
    }
    tStartedSample(const tStartedSample&) = delete;
    tStartedSample& operator=(const tStartedSample&) = delete;

    MXTestLog m_Log;
    tSampleEngine m_Engine;
    MXFramework* m_pFramework = nullptr;
    MXWorldImpl* m_pWorld = nullptr;
};

inline MXActorEntry* FindActorOfEntry(MXWorldImpl& world, const char* name)
{
    for (MXActorEntry* actor : world.GetAllActors())
        if (actor->m_pEntryData && actor->m_pEntryData->m_strName == name)
            return actor;
    return nullptr;
}

// The contact events an actor hears: (event, other actor).
class tContactLog final : public MXActorReactionHandler
{
public:
    void HandleTrigger(void* payload, MXReflectedDataType*) override
    {
        const auto& contact = *static_cast<MXActorTrigger_TriggerShapeContact_Payload*>(payload);
        m_aEvents.push_back({contact.m_ulData, contact.m_pActorB});
    }
    std::vector<std::pair<uint32_t, MXActorEntry*>> m_aEvents;
};
