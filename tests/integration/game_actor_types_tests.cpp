// The game's actor components on the real engine, offscreen: the sample layer's target actor is built
// with the health bar and body shield its entry stores, and the replication records a host would send
// carry their values.
#include "SampleChecks.h"
#include "SampleEngine.h"
#include "TestLog.h"
#include "WorldChecks.h"
#include "actorcomponents/GHActorComponents.h"
#include "process/MXGameLogicInterface.h"
#include "world/MXWorldImpl.h"
#include "world/MXWorldNetworkRecords.h"

#include <gtest/gtest.h>

#include <unistd.h>

TEST(GameActorTypesWorldTest, TheSampleTargetCarriesItsStoredHealthBarAndBodyShield)
{
    ASSERT_EQ(chdir(MX_DATA_DIR), 0);
    MXTestLog log;
    tSampleEngine engine = BootSampleEngine();
    const tSampleEngineShutdown shutdown{engine};
    MXFramework* framework = engine.m_pFramework;
    framework->SetFrameLimit(1);
    StartGame(engine.m_pResources, framework);
    auto* world = static_cast<MXWorldImpl*>(MXGameLogicInterface::GetInstance()->GetWorld());
    ASSERT_NE(world, nullptr);
    RunSampleFrames(*framework, 2);

    MXActorEntry* target = FindActorOfEntry(*world, "shielded_target");
    ASSERT_NE(target, nullptr);
    auto* bar = target->GetComponent<GHActorComponent_HealthBar>();
    auto* shield = target->GetComponent<GHActorComponent_BodyShield>();
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(shield, nullptr);
    EXPECT_EQ(bar->m_strName, "sample_target");
    EXPECT_EQ(bar->m_vOffset, MXVector3(0.0f, 0.0f, 120.0f));
    EXPECT_EQ(bar->m_eGenericMobKillCategory, 2);
    EXPECT_FLOAT_EQ(shield->m_fFrontPercent, 0.5f);
    EXPECT_FLOAT_EQ(shield->m_fHealth, 250.0f);
    EXPECT_EQ(shield->m_vHealthBarOffset, MXVector3(100.0f, 0.0f, 40.0f)) << "not stored: the default";

    tNetworkBuild_ActorState build;
    tNetworkUpdate_ActorState update;
    bar->WriteNetworkBuild(build);
    shield->WriteNetworkUpdate(update);
    EXPECT_EQ(build.m_strUIBossName, "sample_target");
    EXPECT_EQ(build.m_ucHealthbarGenericMobKillCategory, 2);
    EXPECT_EQ(update.m_ucBodyShieldHealthPacked, 0x5BD0); // 250 in half precision
    ExpectOnlyKnownSampleWarnings(log);
}
