// Effects in the sample world, offscreen on the real engine: the sample's effect player plays a key of its
// bank as game code does, the bank spawns an effect actor showing the phase's particle system, a stop lets
// it fade for the phase's timeout, and a later play shows it again.
#include "Particles/MXParticleEffect.h"
#include "Particles/MXParticlesProcess.h"
#include "Particles/MXProjectData_Core_EffectBank.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "SampleChecks.h"
#include "SampleEngine.h"
#include "TestLog.h"
#include "actorcodes/MXActorCode_Effect.h"
#include "actorcomponents/MXActorComponent_Effects.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "actorcomponents/MXActorComponent_ParticleShape.h"
#include "process/MXGameLogicInterface.h"
#include "world/MXWorldImpl.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <unistd.h>

TEST(EffectWorldTest, TheSampleEffectPlayerSpawnsItsBanksEffectAndAStopFadesItOut)
{
    ASSERT_EQ(chdir(MX_DATA_DIR), 0);
    MXTestLog log;
    tSampleEngine engine = BootSampleEngine();
    MXFramework* framework = engine.m_pFramework;
    ASSERT_NE(InitializeRendering(), nullptr);
    framework->SetFrameLimit(1);
    StartGame(engine.m_pResources, framework);
    auto* world = static_cast<MXWorldImpl*>(MXGameLogicInterface::GetInstance()->GetWorld());
    ASSERT_NE(world, nullptr);
    MXParticlesProcess* particles = MXParticlesProcess::GetInstance();
    ASSERT_NE(particles, nullptr);

    MXActorEntry* player = nullptr;
    for (MXActorEntry* actor : world->GetAllActors())
        if (actor->m_pEntryData && actor->m_pEntryData->m_strName == "effect_player")
            player = actor;
    ASSERT_NE(player, nullptr);
    auto* effects = player->GetComponent<MXActorComponent_Effects>();
    ASSERT_NE(effects, nullptr);
    MXProjectData_Core_Raw_EffectBank* bank = MXProjectData_Core_Raw_EffectBank::FindByName("sample_effects");
    ASSERT_EQ(effects->m_apEffectBanks.size(), 1u);
    EXPECT_EQ(effects->m_apEffectBanks[0]->m_pBank, bank);
    // The phases come from the sources' indexed member.
    ASSERT_NE(bank, nullptr);
    const MXProjectData_Core_Raw_EffectPhase& phase =
        bank->m_apEffects[0]->m_pEffectPhase[EFFECTPHASE_SUSTAIN];
    EXPECT_EQ(phase.m_fTimeout, 0.5f);
    ASSERT_NE(phase.m_pParticleShape, nullptr);

    const MXProjectData_Core_Raw_Effect* spark = MXProjectData_Core_Raw_Effect::FindByName("spark_burst");
    ASSERT_NE(spark, nullptr);
    const size_t before = world->GetAllActors().size();
    effects->PlayEffect(spark, false, 1.0f, 0.0f, false, true, false);
    effects->PlayEffect(spark, false, 1.0f, 0.0f, false, true, false); // running: nothing more
    ASSERT_EQ(world->GetAllActors().size(), before + 1);
    const auto& running = effects->GetRunningEffects()[0];
    ASSERT_EQ(running.count(spark), 1u);
    ASSERT_EQ(running.at(spark)->m_apEffectActors.size(), 1u);
    MXActorEntry* spawned = running.at(spark)->m_apEffectActors[0];
    auto* shape = spawned->GetComponent<MXActorComponent_ParticleShape>();
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->GetParticleSystem(), phase.m_pParticleShape);
    // Player position + bank offset + entry offset.
    const MXVector3 expected = player->GetComponent<MXActorComponent_Object3D>()->m_vPosition +
                               MXVector3(0.0f, 0.0f, 10.0f) + MXVector3(0.0f, 0.0f, 40.0f);
    EXPECT_EQ(spawned->GetComponent<MXActorComponent_Object3D>()->m_vPosition, expected);

    RunSampleFrames(*framework, 30);
    particles->WaitForUpdate();
    MXParticleEffect* effect = shape->GetParticleEffect();
    ASSERT_NE(effect, nullptr);
    EXPECT_GT(effect->CountLiveParticles(), 0u) << "the spawned effect simulates";
    const auto& active = particles->GetActiveEffects();
    EXPECT_NE(std::find(active.begin(), active.end(), effect), active.end());

    // A stop lets the sparks fade: no new particles, and once 0.5 s have passed the effect is over and its
    // actor parked, neither simulated nor drawn, for the next play.
    effects->StopEffect(spark, false, true);
    ASSERT_TRUE(spawned->GetActorCode<MXActorCode_Effect>()->IsStopping());
    for (const MXParticleEmitter* emitter : effect->GetEmitters())
        EXPECT_EQ(emitter->m_ulRemainingCount, 0u);
    RunSampleFrames(*framework, 24); // 0.4 s
    EXPECT_FALSE(shape->IsParked());
    RunSampleFrames(*framework, 12); // 0.6 s
    particles->WaitForUpdate();
    EXPECT_EQ(effects->GetRunningEffects()[0].count(spark), 0u);
    EXPECT_EQ(effects->GetParkedActors(), std::vector<MXActorEntry*>{spawned});
    EXPECT_TRUE(shape->IsParked());
    EXPECT_EQ(std::find(active.begin(), active.end(), effect), active.end());

    // Played again, the same actor and particle effect start over: new particles, and nothing made.
    effects->PlayEffect(spark, false, 1.0f, 0.0f, false, true, false);
    EXPECT_EQ(world->GetAllActors().size(), before + 1);
    ASSERT_EQ(effects->GetRunningEffects()[0].at(spark)->m_apEffectActors,
              std::vector<MXActorEntry*>{spawned});
    EXPECT_EQ(shape->GetParticleEffect(), effect);
    RunSampleFrames(*framework, 30);
    particles->WaitForUpdate();
    EXPECT_NE(std::find(active.begin(), active.end(), effect), active.end());
    EXPECT_GT(effect->CountLiveParticles(), 0u);
    for (const MXParticleEmitter* emitter : effect->GetEmitters())
        EXPECT_NE(emitter->m_ulRemainingCount, 0u);

    ExpectOnlyKnownSampleWarnings(log);
    framework->Shutdown();
    delete engine.m_pResources;
}
