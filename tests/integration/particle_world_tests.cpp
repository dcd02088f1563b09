// Particles in the sample world, offscreen on the real engine: the sample's particle systems and effect
// bank load at start-up, the particle-shape actors of the start layer make their effects, and the particles
// process simulates them on the job workers frame after frame.
#include "Particles/MXParticlesProcess.h"
#include "Particles/MXProjectData_Core_EffectBank.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "SampleChecks.h"
#include "SampleEngine.h"
#include "TestLog.h"
#include "WorldChecks.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "actorcomponents/MXActorComponent_ParticleShape.h"
#include "process/MXGameLogicInterface.h"
#include "world/MXWorldImpl.h"

#include <gtest/gtest.h>

#include <unistd.h>

TEST(ParticleWorldTest, SampleEffectsRunOnTheirActors)
{
    ASSERT_EQ(chdir(MX_DATA_DIR), 0);
    MXTestLog log;
    tSampleEngine engine = BootSampleEngine();
    MXFramework* framework = engine.m_pFramework;
    // The pipeline's camera is the view the particles are simulated for.
    ASSERT_NE(InitializeRendering(), nullptr);
    framework->SetFrameLimit(1);
    StartGame(engine.m_pResources, framework);
    auto* world = static_cast<MXWorldImpl*>(MXGameLogicInterface::GetInstance()->GetWorld());
    ASSERT_NE(world, nullptr);
    MXParticlesProcess* particles = MXParticlesProcess::GetInstance();
    ASSERT_NE(particles, nullptr);

    // The systems are found by name, their data named after them; the bank and its keys likewise.
    for (const char* name : {"sparks", "smoke", "fire"})
    {
        MXProjectData_Core_Raw_ParticleSystem* system =
            MXProjectData_Core_Raw_ParticleSystem::FindByName(name);
        ASSERT_NE(system, nullptr) << name;
        ASSERT_NE(system->m_pEffect, nullptr);
        EXPECT_FALSE(system->m_pEffect->m_apLayers.empty()) << name;
    }
    MXProjectData_Core_Raw_EffectBank* bank = MXProjectData_Core_Raw_EffectBank::FindByName("sample_effects");
    ASSERT_NE(bank, nullptr);
    ASSERT_EQ(bank->m_apEffects.size(), 3u);
    EXPECT_EQ(bank->m_apEffects[0]->m_pEffect, MXProjectData_Core_Raw_Effect::FindByName("spark_burst"));
    EXPECT_EQ(bank->m_apEffects[2]->m_pEffect, MXProjectData_Core_Raw_Effect::FindByName("fire_loop"));

    RunSampleFrames(*framework, 60);
    particles->WaitForUpdate();
    struct tCase
    {
        const char* m_szActor;
        const char* m_szSystem;
        size_t m_ulLayers;
    };
    for (const tCase& row :
         {tCase{"fire_pit", "fire", 2}, tCase{"chimney", "smoke", 1}, tCase{"sparker", "sparks", 1}})
    {
        SCOPED_TRACE(row.m_szActor);
        MXActorEntry* actor = FindActorOfEntry(*world, row.m_szActor);
        ASSERT_NE(actor, nullptr);
        auto* shape = actor->GetComponent<MXActorComponent_ParticleShape>();
        ASSERT_NE(shape, nullptr);
        ASSERT_NE(shape->GetParticleSystem(), nullptr);
        EXPECT_EQ(shape->GetParticleSystem()->m_strName, row.m_szSystem);
        MXParticleEffect* effect = shape->GetParticleEffect();
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(effect->GetLayers().size(), row.m_ulLayers);
        EXPECT_GT(effect->CountLiveParticles(), 0u) << "particles were spawned and live";
        ASSERT_NE(shape->GetPawn(), nullptr);
        EXPECT_EQ(shape->GetPawn()->m_pParticleEffect, effect);
        // The effect stands where its actor stands.
        EXPECT_EQ(effect->m_vPosition, actor->GetComponent<MXActorComponent_Object3D>()->m_vPosition);
    }
    EXPECT_EQ(particles->GetActiveEffects().size(), 3u);

    ExpectOnlyKnownSampleWarnings(log);
    framework->Shutdown();
    delete engine.m_pResources;
}
