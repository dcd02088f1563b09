// The preview state shows the world named at attach time, else the one its data names.
#include "GameLogicTestSupport.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "ProjectData/MXProjectData_Core_GameState.h"
#include "TestLog.h"
#include "TypeManager/MXTypeManager.h"
#include "gamestates/MXGameStatePreview.h"
#include "process/MXGameLogicProcess.h"
#include "world/MXWorld.h"

#include <memory>

TEST_F(GameLogicTest, ThePreviewStateShowsTheNamedWorld)
{
    auto harbour = std::make_unique<MXProjectData_Core_Raw_ActorWorld>();
    harbour->m_strName = "worlds\\harbour";
    auto forest = std::make_unique<MXProjectData_Core_Raw_ActorWorld>();
    forest->m_strName = "worlds\\forest";

    const struct
    {
        const char* name;
        const char* attachName;
        MXProjectData_Core_Raw_ActorWorld* desc;
        const char* shown; // null: no world
        const char* warning;
    } cases[] = {
        {"the attach-time name", "worlds\\harbour", nullptr, "worlds\\harbour", nullptr},
        {"the state's own world", nullptr, forest.get(), "worlds\\forest", nullptr},
        {"the attach-time name wins", "worlds\\harbour", forest.get(), "worlds\\harbour", nullptr},
        {"no world at all", nullptr, nullptr, nullptr,
         "No world was specified - please set a world to be spawned on preview"},
        {"an unknown world", "worlds\\nowhere", nullptr, nullptr, "Tried to activate world 'worlds\\nowhere'"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        MXTestLog log;
        MXGameLogicProcess process;
        process.OnAttachInstance(nullptr, const_cast<char*>(c.attachName));
        MXGameStatePreview preview;
        preview.m_pWorldDesc = c.desc;
        preview.OnEnter();
        if (c.shown)
        {
            ASSERT_NE(preview.GetPreviewWorld(), nullptr);
            EXPECT_EQ(process.GetWorld(), preview.GetPreviewWorld());
            EXPECT_STREQ(process.GetWorld()->GetWorldName(), c.shown);
            // Entering again keeps the same world.
            MXWorld* shown = preview.GetPreviewWorld();
            preview.OnEnter();
            EXPECT_EQ(preview.GetPreviewWorld(), shown);
        }
        else
        {
            EXPECT_EQ(preview.GetPreviewWorld(), nullptr);
            EXPECT_EQ(process.GetWorld(), nullptr);
            EXPECT_EQ(log.Count(3, c.warning), 1);
        }
        EXPECT_FALSE(preview.HandleInput(nullptr));
        preview.OnExit();
        EXPECT_EQ(process.GetWorld(), nullptr);
    }
    // The state's reflected world reference is what a game-state definition stores.
    MXReflectedDataType* type = MXGameStatePreview::GetReflectedDataType();
    ASSERT_NE(type, nullptr);
    ASSERT_EQ(type->GetMemberCount(), 1u);
    EXPECT_STREQ(type->GetMemberInfo(0)->GetName(), "m_pWorldDesc");
}

// Definitions in data name the state by its reflected type: both it and the class are known from the
// start, before any code asks for them.
TEST(PreviewStateRegistration, ThePreviewStateIsKnownByNameBeforeAnyUse)
{
    MXReflectedDataType* type = MXReflectionInterface::GetInstance()->FindDataType("MXGameStatePreview");
    ASSERT_NE(type, nullptr);
    EXPECT_NE(type->FindMemberIndex("m_pWorldDesc"), -1);
    EXPECT_NE(MXTypeManagerImpl::GetInstance()->FindTypeByName("MXGameStatePreview"), nullptr);
}

// A state cloned from a definition whose world is not loaded waits for that reference to resolve; popped
// and released before it does, it takes the wait with it.
TEST(PreviewStateClone, AStateReleasedBeforeItsWorldResolvesLeavesNothingQueued)
{
    MXReflectionInterface* reflection = MXReflectionInterface::GetInstance();
    ASSERT_NE(reflection, nullptr);
    void* absent = nullptr;
    MXGuid unknown;
    MXGuid::GenerateNew(unknown);
    reflection->QueuePendingXRef(&absent, "worlds\\not_loaded", unknown,
                                 MXProjectData_Core_Raw_ActorWorld::GetReflectedDataType());
    reflection->ResolvePendingXRefs(true);
    ASSERT_NE(absent, nullptr) << "a stand-in for the absent world";

    MXProjectData_Core_GameState definition(*MXGameStatePreview::GetStaticType());
    ASSERT_NE(definition.m_pData, nullptr);
    static_cast<MXGameStatePreview*>(definition.m_pData)->m_pWorldDesc =
        static_cast<MXProjectData_Core_Raw_ActorWorld*>(absent);
    MXRefPtr<MXGameState> state(MXCloneGameState(definition));
    ASSERT_NE(state.get(), nullptr);
    state = nullptr;
    // Writes into the freed state unless its waiting reference went with it (AddressSanitizer).
    reflection->ResolvePendingXRefs(false);
}
