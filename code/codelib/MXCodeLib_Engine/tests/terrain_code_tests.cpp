// The terrain actor code: a data holder whose missing references are warned about once, at build time,
// with the actor built anyway, and whose editor pawn calls back into it.
#include "ProjectData/MXProjectData_Core_Terrain.h"
#include "TestLog.h"
#include "WorldTestSupport.h"
#include "actor/MXActorEntry.h"
#include "actorcodes/MXActorCode_Terrain.h"

#include <gtest/gtest.h>

namespace
{
using TerrainCode = WorldTest;
}

TEST_F(TerrainCode, ATerrainWithoutDataIsWarnedAboutOnceAtBuildTimeAndStaysInTheWorld)
{
    MXWorldImpl& world = BuildWorld();
    MXProjectData_Core_Raw_TerrainInfo info;
    MXProjectData_Core_Raw_TerrainData data;
    // One combination of references and the number of warnings it must give in total, over
    // creation and all frames.
    struct tCase
    {
        MXProjectData_Core_Raw_TerrainInfo* m_pInfo;
        MXProjectData_Core_Raw_TerrainData* m_pData;
        int m_iWarnings;
    };
    // Either reference missing gives one warning, and both present give none.
    for (const tCase& test : {tCase{&info, nullptr, 1}, tCase{nullptr, &data, 1}, tCase{&info, &data, 0}})
    {
        MXProjectData_Core_Raw_ActorPrefab* prefab = NewPrefab("terrain", nullptr);
        auto* record = new MXProjectData_Core_Raw_ActorEntryCode(*MXActorCode_Terrain::GetStaticType());
        // The record made its own terrain code object from the type. The references go into that
        // object before CreateActor, and the created actor's code must show the same ones.
        auto* held = static_cast<MXActorCode_Terrain*>(record->m_pData);
        held->m_pTerrainInfo = test.m_pInfo;
        held->m_pTerrainData = test.m_pData;
        prefab->m_apActorCode.push_back(record);
        // A new log for each case, opened just before the actor is created, so counts do not add
        // up between cases.
        MXTestLogInterface log;
        MXActorEntry* actor = world.CreateActor(prefab, nullptr, nullptr, false, nullptr, false);
        ASSERT_NE(actor, nullptr);
        // Several frames pass before counting, so a warning repeated on each update would show up
        // as more than one.
        for (int frame = 0; frame < 3; ++frame)
            world.Update(1.0f / 60.0f);
        EXPECT_EQ(log.Count("Terrain Info or Data is missing! Skipping terrain object"), test.m_iWarnings);
        auto* code = actor->GetActorCode<MXActorCode_Terrain>();
        ASSERT_NE(code, nullptr);
        EXPECT_EQ(code->m_pTerrainInfo, test.m_pInfo);
        EXPECT_EQ(code->m_pTerrainData, test.m_pData);
        // Without the update flag the code asks for no per-frame call; it only holds data.
        EXPECT_EQ(code->m_uiCodeFlags & MXActorCode::kUpdateFlag, 0u);
    }
}

TEST(TerrainCodeData, ItsPawnIsSeenByEveryViewAndCallsTheCodeBack)
{
    // This test uses no world fixture, so it has to make sure of reflection itself.
    if (!MXReflectionInterface::GetInstance())
        MXReflectionInterface::DoOneTimeInit();
    MXActorCode_Terrain code;
    MXProjectData_Core_Raw_EditorPawn* pawn = code.GetEditorPawn();
    ASSERT_NE(pawn, nullptr);
    EXPECT_EQ(pawn->m_ulViewMask, 0xFFFFFFFFu);
    EXPECT_EQ(pawn->m_ulEditorPawn, 0u);
    // The callback is compared as its base class pointer, which may differ in address from the
    // object itself. The owner is stored as the whole object, with its type beside it.
    EXPECT_EQ(pawn->m_pCallback, static_cast<MXEditorPawnCallback*>(&code));
    EXPECT_EQ(pawn->m_pOwner, &code);
    EXPECT_EQ(pawn->m_pOwnerType, MXActorCode_Terrain::GetReflectedDataType());
    ASSERT_NE(pawn->m_pTransform, nullptr);
    // The pawn has no local transform, only a world transform at the origin.
    EXPECT_EQ(pawn->m_pTransform->m_LocalTransform, nullptr);
    EXPECT_EQ(pawn->m_pTransform->m_WorldTransform->m_vPosition, MXVector3(0.0f, 0.0f, 0.0f));
    EXPECT_TRUE(MXReflectionInterface::GetInstance()->IsXRefObjectRegistered(
        pawn, MXProjectData_Core_Raw_EditorPawn::GetReflectedDataType()));
}
