// The effects component and the effect actor code on a world built in code: plays spawn effect actors per
// bank and key, and stops, releases, pauses, timeouts and bank removal end them. A stand-in particle
// service hands out bare particle effects so the particle-side writes can be read back.
#include "Geometry/MXHalfFloat.h"
#include "Particles/MXParticleEffect.h"
#include "Particles/MXParticlesProcess.h"
#include "Particles/MXProjectData_Core_EffectBank.h"
#include "Particles/MXProjectData_Core_ParticleSystem.h"
#include "Rendering/MXProjectData_Core_Mesh.h"
#include "Rendering/MXProjectData_Core_RenderShape.h"
#include "Rendering/MXSkinnedMeshResult.h"
#include "WorldTestSupport.h"
#include "actorcodes/MXActorCode_Effect.h"
#include "actorcomponents/MXActorComponent_Effects.h"
#include "actorcomponents/MXActorComponent_MeshShape.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "actorcomponents/MXActorComponent_ParticleShape.h"
#include "actorcomponents/MXActorComponent_SoundSource.h"
#include "world/MXWorldNetworkRecords.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace
{
// Effects are made at once and deleted when handed back.
class MXEffectsTestParticleService final : public MXParticleInterface
{
public:
    // The renderer hooks are left empty because the tests read the fields of the particle effects
    // directly and draw nothing.
    void BindRenderer(MXParticleRenderBinding*) override {}
    void UnbindRenderer() override {}
    MXParticleEffect* CreateEffect(MXProjectData_Core_Raw_ParticleSystem* const* ppSystem,
                                   const MXVector3& position, const MXMatrix3x3& orientation, float scale,
                                   bool mirrored) override
    {
        // Built and set up before the call returns, so a caller has a finished effect in hand and
        // a test can look at it without running an update first.
        auto* effect = new MXParticleEffect;
        effect->Setup(ppSystem, position, orientation, scale, mirrored);
        return effect;
    }
    void SetEffectState(MXParticleEffect*, bool) override {}
    void ReleaseEffect(MXParticleEffect* effect) override
    {
        // The effect is gone when this call returns. A test may therefore compare an old effect
        // pointer but must not read through it once its actor has handed the effect back.
        effect->m_bDead = true;
        delete effect;
    }
    // Creation and release are finished inside their own calls, so there is no pending work to
    // wait for.
    bool WaitForUpdate() override { return true; }
};

// Builds the prefab-side record from the component's static type. The record carries a data object
// of that type in m_pData, which the bank reference test relies on when it casts it back to T.
template <typename T> MXProjectData_Core_Raw_ActorComponent* EffectsTestComponentRecord()
{
    return new MXProjectData_Core_Raw_ActorComponent(*T::GetStaticType());
}

// The actor must have a particle shape, as the lookup is not checked for null. The result is the
// shape's current effect, so fetch it again after anything that may replace it.
MXParticleEffect* ParticlesOf(MXActorEntry* actor)
{
    return actor->GetComponent<MXActorComponent_ParticleShape>()->GetParticleEffect();
}
} // namespace

// Gives each test a new world with one owner at x = 100. Its effects component holds two banks:
// index 0 with a z offset of 5, index 1 with its offset left at the default. The banks start
// empty, and a test fills them with AddEntry before it plays anything.
class EffectsComponentTest : public WorldTest
{
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        // Both switches are statics of the world class, not settings of one world. They are turned
        // off because the tests count updates of 0.1 s and expect effects to end after a given
        // number of them.
        MXWorldImpl::s_bHibernationEnabled = false;
        MXWorldImpl::s_bActorSchedulingEnabled = false;
        m_Spark.m_strName = "test_spark";
        m_Smoke.m_strName = "test_smoke";

        // An effect actor: transform, particle shape and the effect code; a bare one has only a transform.
        m_pEffectPrefab = NewPrefab("fx", nullptr);
        m_pEffectPrefab->m_apComponents.push_back(EffectsTestComponentRecord<MXActorComponent_Object3D>());
        m_pEffectPrefab->m_apComponents.push_back(
            EffectsTestComponentRecord<MXActorComponent_ParticleShape>());
        m_pEffectPrefab->m_apActorCode.push_back(
            new MXProjectData_Core_Raw_ActorEntryCode(*MXActorCode_Effect::GetStaticType()));
        m_pBarePrefab = NewPrefab("bare", nullptr);
        m_pBarePrefab->m_apComponents.push_back(EffectsTestComponentRecord<MXActorComponent_Object3D>());

        // A bank's offset sits on the reference, not on the bank. The z of 5 shows up in the
        // positions expected later, for example 5 + 40 = 45 for the smoke entry.
        m_FirstRef.m_pBank = &m_FirstBank;
        m_FirstRef.m_vOffset = MXVector3(0.0f, 0.0f, 5.0f);
        m_SecondRef.m_pBank = &m_SecondBank;

        // The world has to exist before CreateActor below. The two effect prefabs are only data
        // and can be put together earlier.
        BuildWorld();
        MXProjectData_Core_Raw_ActorPrefab* owner = NewPrefab("owner", nullptr);
        owner->m_apComponents.push_back(EffectsTestComponentRecord<MXActorComponent_Object3D>());
        owner->m_apComponents.push_back(EffectsTestComponentRecord<MXActorComponent_Effects>());
        MXProjectData_Core_Raw_MXObjectTransform transform;
        transform.m_LocalTransform->m_vPosition = MXVector3(100.0f, 0.0f, 0.0f);
        // Has to follow the change of the local position and come before CreateActor, so the owner
        // is created from an updated transform.
        transform.UpdateTransforms();
        m_pOwner = m_pWorld->CreateActor(owner, &transform, nullptr, false, nullptr, false);
        m_pEffects = m_pOwner->GetComponent<MXActorComponent_Effects>();
        // The order of these two calls fixes the indices used in the tests: GetRunningEffects()[0]
        // belongs to the first reference and [1] to the second.
        m_pEffects->AddEffectBank(&m_FirstRef);
        m_pEffects->AddEffectBank(&m_SecondRef);
    }
    void TearDown() override
    {
        // The world goes first, while the particle service, the keys, the banks and their
        // references are still there. They are members of this fixture and are destroyed only
        // after TearDown has returned.
        m_pWorld.reset();
        WorldTest::TearDown();
    }

    // Fills only the sustain phase and appends the entry to the bank. The key is stored by
    // address, so the same key object in two banks means one play reaches both. The entry is
    // returned so that a test can add offsets or a particle system before playing. A timeout of -1
    // is used for effects that should run until they are stopped.
    MXProjectData_Core_Raw_EffectInstance* AddEntry(MXProjectData_Core_Raw_EffectBank& bank,
                                                    MXProjectData_Core_Raw_Effect& key,
                                                    MXProjectData_Core_Raw_ActorPrefab* prefab, float timeout)
    {
        auto* entry = new MXProjectData_Core_Raw_EffectInstance;
        entry->m_pEffect = &key;
        entry->m_pEffectPhase[EFFECTPHASE_SUSTAIN].m_pPrefab = prefab;
        entry->m_pEffectPhase[EFFECTPHASE_SUSTAIN].m_fTimeout = timeout;
        bank.m_apEffects.push_back(entry);
        return entry;
    }
    // Returns a copy, which stays usable when the component changes or drops its own list. An
    // empty result can mean that the key is not running or that its record is still there without
    // actors; IsRunning tells the two apart.
    std::vector<MXActorEntry*> ActorsOf(std::size_t bank, const MXProjectData_Core_Raw_Effect& key) const
    {
        const auto& map = m_pEffects->GetRunningEffects()[bank];
        auto it = map.find(&key);
        return it == map.end() ? std::vector<MXActorEntry*>() : it->second->m_apEffectActors;
    }
    // Looks only for the record. After an immediate stop this can still be true with no actors
    // left, until an update removes the record.
    bool IsRunning(std::size_t bank, const MXProjectData_Core_Raw_Effect& key) const
    {
        return m_pEffects->GetRunningEffects()[bank].count(&key) != 0;
    }
    // Compares addresses and never reads through the pointer, so it can be asked about an actor
    // that has already been deleted.
    bool IsAlive(const MXActorEntry* actor) const
    {
        const auto& all = m_pWorld->GetAllActors();
        return std::find(all.begin(), all.end(), actor) != all.end();
    }
    void Run(float seconds, float step = 0.1f)
    {
        // The small margin keeps rounding in the summed steps from adding an update. Run(0.4f)
        // makes four updates, at t = 0, 0.1, 0.2 and 0.3, and stops when t is about 0.4.
        for (float t = 0.0f; t < seconds - 1e-4f; t += step)
            m_pWorld->Update(step);
    }

    MXEffectsTestParticleService m_Particles;
    MXProjectData_Core_Raw_Effect m_Spark;
    MXProjectData_Core_Raw_Effect m_Smoke;
    MXProjectData_Core_Raw_EffectBank m_FirstBank;
    MXProjectData_Core_Raw_EffectBank m_SecondBank;
    // The component is given the addresses of these references and compares them by identity, so
    // they have to outlive the owner.
    MXProjectData_Core_Raw_EffectBank_Ref m_FirstRef;
    MXProjectData_Core_Raw_EffectBank_Ref m_SecondRef;
    MXProjectData_Core_Raw_ActorPrefab* m_pEffectPrefab = nullptr;
    MXProjectData_Core_Raw_ActorPrefab* m_pBarePrefab = nullptr;
    MXActorEntry* m_pOwner = nullptr;
    MXActorComponent_Effects* m_pEffects = nullptr;
};

TEST_F(EffectsComponentTest, APlaySpawnsOnceInEveryBankAndRestartReplacesTheActors)
{
    MXProjectData_Core_Raw_EffectInstance* entry = AddEntry(m_FirstBank, m_Spark, m_pEffectPrefab, -1.0f);
    entry->m_vWorldOffset = MXVector3(0.0f, 10.0f, 0.0f);
    AddEntry(m_SecondBank, m_Spark, m_pEffectPrefab, -1.0f);
    AddEntry(m_SecondBank, m_Smoke, m_pEffectPrefab, -1.0f);

    // The arguments after the key, as the tests use them: restart, scale, custom value 0,
    // additive, the flag that goes with the networked mode checked below, and timed.
    m_pEffects->PlayEffect(&m_Spark, false, 1.0f, 0.0f, false, true, false);
    ASSERT_EQ(ActorsOf(0, m_Spark).size(), 1u);
    ASSERT_EQ(ActorsOf(1, m_Spark).size(), 1u);
    EXPECT_FALSE(IsRunning(1, m_Smoke));
    MXActorEntry* first = ActorsOf(0, m_Spark)[0];
    // Owner position + bank offset + entry offset; a local actor of the effect kind.
    EXPECT_EQ(first->GetComponent<MXActorComponent_Object3D>()->m_vPosition, MXVector3(100.0f, 10.0f, 5.0f));
    EXPECT_EQ(first->m_eNetworkMode, ACTOR_NETWORK_EFFECT_NETWORKED);

    // Running: a plain play spawns nothing and resumes what was paused.
    m_pEffects->PauseEffect(&m_Spark, true, false, 0.0f);
    EXPECT_TRUE(ParticlesOf(first)->m_bEmissionPaused);
    // Counted after the pause and before the second play, so an actor spawned by that play would
    // change the number.
    const std::size_t count = m_pWorld->GetAllActors().size();
    m_pEffects->PlayEffect(&m_Spark, false, 1.0f, 0.0f, false, false, false);
    EXPECT_EQ(m_pWorld->GetAllActors().size(), count);
    EXPECT_FALSE(ParticlesOf(first)->m_bEmissionPaused);

    // Restart: the old actors go at once, fresh ones fill the same instance record.
    const MXActorComponent_Effects::tRunningEffect* record =
        m_pEffects->GetRunningEffects()[0].at(&m_Spark).get();
    // AddEntry leaves the phase's m_pParticleShape unset, and here the old actor is expected to be
    // destroyed. The parking test below sets a particle system on the phase and expects a restart
    // to keep the actor.
    m_pEffects->PlayEffect(&m_Spark, true, 1.0f, 0.0f, false, false, false);
    EXPECT_TRUE(first->m_bDestructionQueued);
    ASSERT_EQ(ActorsOf(0, m_Spark).size(), 1u);
    EXPECT_NE(ActorsOf(0, m_Spark)[0], first);
    EXPECT_EQ(m_pEffects->GetRunningEffects()[0].at(&m_Spark).get(), record);
    // Destruction is only queued by the restart. The old actor leaves the world's list during this
    // update, so first must not be read through afterwards.
    m_pWorld->Update(0.1f);
    EXPECT_FALSE(IsAlive(first));
    EXPECT_EQ(ActorsOf(1, m_Spark).size(), 1u);

    // A null key and an unknown key do nothing.
    m_pEffects->PlayEffect(nullptr, true, 1.0f, 0.0f, false, true, false);
    // A key is unknown per bank: the first bank has no smoke entry and stays idle, while the
    // second has one and spawns its actor from the same call.
    m_pEffects->PlayEffect(&m_Smoke, false, 1.0f, 0.0f, false, false, false);
    EXPECT_FALSE(IsRunning(0, m_Smoke));
    EXPECT_EQ(ActorsOf(1, m_Smoke).size(), 1u);
}

TEST_F(EffectsComponentTest, StopsEndEveryActorOnceAndForgetTheInstance)
{
    // The same key and timeout in both banks, but only the first bank's prefab has effect code.
    // The difference between the banks in the second half of the test comes from that.
    AddEntry(m_FirstBank, m_Spark, m_pEffectPrefab, 0.5f);
    AddEntry(m_SecondBank, m_Spark, m_pBarePrefab, 0.5f);
    // Three additive sets in the first bank, untimed (each actor still stops itself after 0.5 s).
    for (int i = 0; i < 3; ++i)
        m_pEffects->PlayEffect(&m_Spark, false, 1.0f, 0.0f, i > 0, false, false);
    // Has to be copied before the stop, which empties the component's lists. The actors can still
    // be read after the stop because they are only queued; after the next update they are gone.
    const std::vector<MXActorEntry*> actors = ActorsOf(0, m_Spark);
    ASSERT_EQ(actors.size(), 3u);
    ASSERT_EQ(ActorsOf(1, m_Spark).size(), 3u);

    // Immediate: every actor of both banks queued once and forgotten; the entry goes at the next update.
    m_pEffects->StopEffect(&m_Spark, true, false);
    EXPECT_TRUE(ActorsOf(0, m_Spark).empty());
    EXPECT_TRUE(ActorsOf(1, m_Spark).empty());
    for (MXActorEntry* actor : actors)
        EXPECT_TRUE(actor->m_bDestructionQueued);
    m_pWorld->Update(0.1f);
    // Six effect actors, three per bank, have left with this single update.
    EXPECT_EQ(m_pWorld->GetAllActors().size(), 1u); // the owner
    EXPECT_FALSE(IsRunning(0, m_Spark));
    EXPECT_FALSE(IsRunning(1, m_Spark));

    // Not immediate: coded actors fade for the phase's timeout and stay tracked; bare ones go at once.
    m_pEffects->PlayEffect(&m_Spark, false, 1.0f, 0.0f, false, false, false);
    MXActorEntry* coded = ActorsOf(0, m_Spark)[0];
    m_pEffects->StopEffect(&m_Spark, false, false);
    EXPECT_TRUE(coded->GetActorCode<MXActorCode_Effect>()->IsStopping());
    // 0.4 s is short of the 0.5 s timeout, so the coded actor is still fading and keeps its
    // record, while the bare actor's record in the other bank has already been dropped.
    Run(0.4f);
    EXPECT_TRUE(IsAlive(coded));
    EXPECT_TRUE(IsRunning(0, m_Spark));
    EXPECT_FALSE(IsRunning(1, m_Spark));
    // Brings the total to 0.7 s since the stop, past the 0.5 s fade.
    Run(0.3f);
    EXPECT_FALSE(IsAlive(coded));
    // One more update is allowed for the record, since it is dropped in an update after its last
    // actor has gone.
    m_pWorld->Update(0.1f);
    EXPECT_FALSE(IsRunning(0, m_Spark));
}

// An effect played again and again (a hazard's sparks every few seconds) reuses its actor: one that ends
// by a stop, a restart, its timeout or its own fade is parked, hidden, and the next play of the same prefab
// and particle system here takes it back, placed anew; a handful is kept, and they go with their owner.
TEST_F(EffectsComponentTest, AnEffectEndedByARestartOrItsFadeIsParkedAndPlayedAgain)
{
    // Two separate systems, so the component can tell the parked actors apart although both come
    // from the same prefab. They are locals and go before the fixture's world does; the test ends
    // the owner and its effect actors before it returns.
    MXProjectData_Core_Raw_ParticleSystem sparks;
    MXProjectData_Core_Raw_ParticleSystem smoke;
    AddEntry(m_FirstBank, m_Spark, m_pEffectPrefab, -1.0f)
        ->m_pEffectPhase[EFFECTPHASE_SUSTAIN]
        .m_pParticleShape = &sparks;
    MXProjectData_Core_Raw_EffectInstance* smokeEntry = AddEntry(m_FirstBank, m_Smoke, m_pEffectPrefab, 0.5f);
    smokeEntry->m_pEffectPhase[EFFECTPHASE_SUSTAIN].m_pParticleShape = &smoke;
    smokeEntry->m_vWorldOffset = MXVector3(0.0f, 0.0f, 40.0f);
    // The effect code and the particle shape each keep a parked state. Both must agree, or an
    // actor could count as put away while its particles still show.
    auto parked = [](MXActorEntry* actor)
    {
        return actor->GetActorCode<MXActorCode_Effect>()->IsParked() &&
               actor->GetComponent<MXActorComponent_ParticleShape>()->IsParked();
    };

    // A restart keeps the actor and its particle effect, which starts over.
    m_pEffects->PlayEffect(&m_Spark, false, 1.0f, 0.0f, false, false, false);
    MXActorEntry* spark = ActorsOf(0, m_Spark)[0];
    MXParticleEffect* particles = ParticlesOf(spark);
    // Paused first, so that the restart has something to undo: a reused effect must not carry the
    // old pause into its new play.
    m_pEffects->PauseEffect(&m_Spark, true, false, 0.0f);
    // The sixth argument was false on the first play and is true here. The network mode checked
    // below shows that a reused actor takes the mode of the new play.
    m_pEffects->PlayEffect(&m_Spark, true, 1.0f, 0.0f, false, true, false);
    EXPECT_EQ(ActorsOf(0, m_Spark), std::vector<MXActorEntry*>{spark});
    EXPECT_FALSE(spark->m_bDestructionQueued);
    EXPECT_FALSE(parked(spark));
    EXPECT_EQ(ParticlesOf(spark), particles);
    EXPECT_TRUE(particles->m_bRestartPending);
    EXPECT_FALSE(particles->m_bEmissionPaused);
    EXPECT_EQ(spark->m_eNetworkMode, ACTOR_NETWORK_EFFECT_NETWORKED);

    // Faded out: parked rather than ended, no longer tracked, and back at the next play, where a new
    // actor would stand now.
    m_pEffects->PlayEffect(&m_Smoke, false, 1.0f, 0.0f, false, false, false);
    MXActorEntry* puff = ActorsOf(0, m_Smoke)[0];
    m_pEffects->StopEffect(&m_Smoke, false, false);
    // Covers the 0.5 s fade and leaves a few updates for parking the actor and dropping its
    // record.
    Run(0.8f);
    // A parked actor stays in the world's list, so it still counts in GetAllActors. The counts
    // further down include it.
    EXPECT_TRUE(IsAlive(puff));
    EXPECT_TRUE(parked(puff));
    EXPECT_FALSE(IsRunning(0, m_Smoke));
    EXPECT_EQ(m_pEffects->GetParkedActors(), std::vector<MXActorEntry*>{puff});
    // Moved with no update before the play. The position expected for the actor can only come from
    // reading the owner at the moment of the play, not from where the puff was parked.
    m_pOwner->GetComponent<MXActorComponent_Object3D>()->m_vPosition = MXVector3(300.0f, 0.0f, 0.0f);
    const std::size_t count = m_pWorld->GetAllActors().size();
    m_pEffects->PlayEffect(&m_Smoke, false, 2.0f, 0.0f, false, false, false);
    EXPECT_EQ(m_pWorld->GetAllActors().size(), count);
    EXPECT_EQ(ActorsOf(0, m_Smoke), std::vector<MXActorEntry*>{puff});
    EXPECT_FALSE(parked(puff));
    // The stopping state from the earlier fade has to be cleared, or the reused actor would end
    // again without a new stop.
    EXPECT_FALSE(puff->GetActorCode<MXActorCode_Effect>()->IsStopping());
    // x is the owner's new 300, z is the bank's 5 plus the entry's 40. The scale of 2 from the
    // play goes to all three axes.
    EXPECT_EQ(puff->GetComponent<MXActorComponent_Object3D>()->m_vPosition, MXVector3(300.0f, 0.0f, 45.0f));
    EXPECT_EQ(puff->GetComponent<MXActorComponent_Object3D>()->m_vScale, MXVector3(2.0f, 2.0f, 2.0f));
    // The actor keeps a position of its own beside the transform component's. Reuse has to set
    // both at once, as no update has run since the play.
    EXPECT_EQ(puff->m_vPosition, MXVector3(300.0f, 0.0f, 45.0f));
    EXPECT_TRUE(m_pEffects->GetParkedActors().empty());

    // A stop at once parks too, and each parked actor serves its own particle system.
    m_pEffects->StopEffect(&m_Smoke, true, false);
    m_pEffects->StopEffect(&m_Spark, true, false);
    ASSERT_TRUE(parked(puff) && parked(spark));
    EXPECT_FALSE(spark->m_bDestructionQueued);
    m_pWorld->Update(0.1f);
    m_pEffects->PlayEffect(&m_Spark, false, 1.0f, 0.0f, false, false, false);
    EXPECT_EQ(ActorsOf(0, m_Spark), std::vector<MXActorEntry*>{spark});
    EXPECT_TRUE(parked(puff));
    m_pEffects->StopEffect(&m_Spark, true, false);

    // Additive puffs ending together (the first is the parked puff): four actors are kept, the rest end.
    for (int i = 0; i < 6; ++i)
        m_pEffects->PlayEffect(&m_Smoke, false, 1.0f, 0.0f, true, false, false);
    // The first of the six plays took the puff back and the other five made new actors, so only
    // the spark is left in the store.
    EXPECT_EQ(m_pEffects->GetParkedActors(), std::vector<MXActorEntry*>{spark});
    Run(0.8f);
    // The six puffs end by themselves after 0.5 s. The spark already holds one of the four places,
    // so three puffs are parked and three destroyed. The world then has the owner and four parked
    // actors, five in all.
    EXPECT_EQ(m_pEffects->GetParkedActors().size(), 4u);
    EXPECT_EQ(m_pWorld->GetAllActors().size(), 5u);

    // One ended by someone else leaves the store; the owner's end takes the rest along.
    m_pWorld->QueueActorDestruction(m_pEffects->GetParkedActors()[0]);
    m_pWorld->Update(0.1f);
    EXPECT_EQ(m_pEffects->GetParkedActors().size(), 3u);
    m_pWorld->QueueActorDestruction(m_pOwner);
    // Two updates are needed: the first ends the owner, which queues its parked actors, and the
    // second removes those.
    m_pWorld->Update(0.1f);
    m_pWorld->Update(0.1f);
    EXPECT_TRUE(m_pWorld->GetAllActors().empty());
}

TEST_F(EffectsComponentTest, AdditiveAndTimedPlaysEndAfterThePhaseTimeout)
{
    struct tCase
    {
        const char* m_szName;
        float m_fTimeout;
        bool m_bAdditive;
        bool m_bTimed;
        // Checked before each update that starts earlier than this time. With 0.4 the last check
        // is at t = 0.3, after three updates.
        float m_fAliveAt;    // seconds; negative: not checked
        float m_fGoneBefore; // seconds; negative: lives on
    };
    // The spread between the two times leaves a few updates around the timeout, so the cases do
    // not depend on the exact update in which an actor goes. With 0.5 s the actor is last seen
    // alive at 0.3 s and must be gone at 0.7 s.
    const tCase cases[] = {
        {"additive, 0.5 s", 0.5f, true, false, 0.4f, 0.7f},
        {"additive, timeout 0", 0.0f, true, false, -1.0f, 0.1f},
        {"timed, 2 s", 2.0f, false, true, 1.9f, 2.3f},
        {"timed with timeout 0 is untimed", 0.0f, false, true, 3.0f, -1.0f},
    };
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.m_szName);
        // Drops the pointer to the entry deleted at the end of the previous pass before the bank
        // is used again.
        m_FirstBank.m_apEffects.clear();
        MXProjectData_Core_Raw_EffectInstance* entry =
            AddEntry(m_FirstBank, m_Smoke, m_pEffectPrefab, c.m_fTimeout);
        // Additive actors end through their code; timed ones through the component, so the bare prefab.
        if (c.m_bTimed)
            entry->m_pEffectPhase[EFFECTPHASE_SUSTAIN].m_pPrefab = m_pBarePrefab;
        m_pEffects->PlayEffect(&m_Smoke, false, 1.0f, 0.0f, c.m_bAdditive, false, c.m_bTimed);
        ASSERT_EQ(ActorsOf(0, m_Smoke).size(), 1u);
        MXActorEntry* actor = ActorsOf(0, m_Smoke)[0];
        float t = 0.0f;
        // A case that lives on has no end time, so it runs up to its alive time instead: the last
        // case makes 30 updates and then expects the actor to be there.
        const float end = c.m_fGoneBefore >= 0.0f ? c.m_fGoneBefore : c.m_fAliveAt;
        for (; t < end - 1e-4f; t += 0.1f)
        {
            if (c.m_fAliveAt >= 0.0f && t < c.m_fAliveAt - 1e-4f)
            {
                EXPECT_TRUE(IsAlive(actor)) << t;
            }
            m_pWorld->Update(0.1f);
        }
        EXPECT_EQ(IsAlive(actor), c.m_fGoneBefore < 0.0f) << t;
        // Ends an actor that is still running, then gives the component two updates to forget the
        // key. Otherwise the next case's play would find the effect running and spawn nothing. It
        // also comes before the entry is deleted.
        m_pEffects->StopEffect(&m_Smoke, true, false);
        Run(0.2f);
        delete entry;
    }
    // The last entry has been deleted by hand but is still listed. Clearing the list here keeps
    // the bank from reaching it when the fixture is destroyed.
    m_FirstBank.m_apEffects.clear();
}

TEST_F(EffectsComponentTest, CustomValuesAlphaAndReleaseReachTheEffectActors)
{
    AddEntry(m_FirstBank, m_Spark, m_pEffectPrefab, 0.5f);
    // A custom value of 0 takes the component's value 0.
    m_pEffects->SetParticleCustomValue0(3.0f, false);
    m_pEffects->PlayEffect(&m_Spark, false, 1.0f, 0.0f, false, false, false);
    MXActorEntry* actor = ActorsOf(0, m_Spark)[0];
    EXPECT_THAT(ParticlesOf(actor)->m_afCustomValues, testing::ElementsAre(3.0f, 0.0f, 0.0f, 0.0f));
    m_pEffects->SetParticleCustomValue1(7.0f, false);
    m_pEffects->SetEffectAlpha(&m_Spark, 0.25f, false);
    EXPECT_THAT(ParticlesOf(actor)->m_afCustomValues, testing::ElementsAre(3.0f, 7.0f, 0.0f, 0.0f));
    // Alpha is the fourth component of the multiplier; the three colour components stay at 1.
    EXPECT_THAT(ParticlesOf(actor)->m_afColorMultiplier, testing::ElementsAre(1.0f, 1.0f, 1.0f, 0.25f));
    // A given value wins over the component's.
    m_pEffects->PlayEffect(&m_Spark, false, 1.0f, 2.0f, true, false, false);
    // The additive actor is appended, so it is at index 1. It gets the 2 from the play and not the
    // component's stored 3.
    EXPECT_EQ(ParticlesOf(ActorsOf(0, m_Spark)[1])->m_afCustomValues[0], 2.0f);
    // Clears away both actors, so the play below starts a new set with a single actor at index 0.
    m_pEffects->StopEffect(&m_Spark, true, false);
    m_pWorld->Update(0.1f);

    // Released actors leave the instance and finish on their own.
    m_pEffects->PlayEffect(&m_Spark, false, 1.0f, 0.0f, false, false, false);
    actor = ActorsOf(0, m_Spark)[0];
    m_pEffects->ReleaseEffect(&m_Spark, true, false);
    EXPECT_TRUE(ActorsOf(0, m_Spark).empty());
    EXPECT_TRUE(actor->GetActorCode<MXActorCode_Effect>()->IsStopping());
    // One update is enough to drop the record, while the actor is only 0.1 s into its 0.5 s fade.
    // The next 0.7 s bring it to 0.8 s.
    m_pWorld->Update(0.1f);
    EXPECT_FALSE(IsRunning(0, m_Spark));
    EXPECT_TRUE(IsAlive(actor));
    Run(0.7f);
    EXPECT_FALSE(IsAlive(actor));
}

TEST_F(EffectsComponentTest, PositionedPlaysAreNotTrackedAndBareActorsGoAtOnce)
{
    AddEntry(m_FirstBank, m_Spark, m_pEffectPrefab, 0.3f);
    AddEntry(m_SecondBank, m_Spark, m_pBarePrefab, 0.3f);
    MXMatrix3x3 orientation;
    m_pEffects->PlayEffectAtPosition(MXVector3(1.0f, 2.0f, 3.0f), &m_Spark, orientation, false);
    EXPECT_FALSE(IsRunning(0, m_Spark));
    EXPECT_FALSE(IsRunning(1, m_Spark));
    // The owner and one actor from each bank. As the component does not track them, they have to
    // be found through the world.
    ASSERT_EQ(m_pWorld->GetAllActors().size(), 3u);
    MXActorEntry* coded = nullptr;
    MXActorEntry* bare = nullptr;
    for (MXActorEntry* actor : m_pWorld->GetAllActors())
    {
        // The conditional picks which of the two pointers is assigned: the actor with effect code
        // goes to coded, the other to bare.
        if (actor != m_pOwner)
            (actor->GetActorCode<MXActorCode_Effect>() ? coded : bare) = actor;
    }
    ASSERT_TRUE(coded && bare);
    // The given position is used as it is. Neither the owner's x of 100 nor the first bank's z
    // offset of 5 is added.
    EXPECT_EQ(coded->GetComponent<MXActorComponent_Object3D>()->m_vPosition, MXVector3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(coded->m_eNetworkMode, ACTOR_NETWORK_EFFECT_LOCAL);
    // A bare actor has no code that could end it later and nothing tracks it, so it is queued
    // within the play call. The coded one starts its 0.3 s fade at once.
    EXPECT_TRUE(bare->m_bDestructionQueued);
    EXPECT_TRUE(coded->GetActorCode<MXActorCode_Effect>()->IsStopping());
    Run(0.6f);
    EXPECT_EQ(m_pWorld->GetAllActors().size(), 1u);
}

TEST_F(EffectsComponentTest, RemovingABankEndsOnlyItsActorsAndTheOwnerTakesTheRestAlong)
{
    AddEntry(m_FirstBank, m_Spark, m_pEffectPrefab, -1.0f);
    AddEntry(m_SecondBank, m_Spark, m_pEffectPrefab, -1.0f);
    AddEntry(m_SecondBank, m_Smoke, m_pEffectPrefab, -1.0f);
    m_pEffects->PlayEffect(&m_Spark, false, 1.0f, 0.0f, false, false, false);
    m_pEffects->PlayEffect(&m_Smoke, false, 1.0f, 0.0f, false, false, false);
    MXActorEntry* first = ActorsOf(0, m_Spark)[0];
    MXActorEntry* secondSpark = ActorsOf(1, m_Spark)[0];

    // Points to the same bank as m_FirstRef but is another object, so removing it must leave the
    // component as it was.
    MXProjectData_Core_Raw_EffectBank_Ref stranger;
    stranger.m_pBank = &m_FirstBank;
    m_pEffects->RemoveEffectBank(&stranger, false); // compared by identity
    m_pEffects->AddEffectBank(&m_FirstRef);         // already there
    ASSERT_EQ(m_pEffects->GetRunningEffects().size(), 2u);

    m_pEffects->RemoveEffectBank(&m_FirstRef, false);
    ASSERT_EQ(m_pEffects->m_apEffectBanks.size(), 1u);
    EXPECT_EQ(m_pEffects->m_apEffectBanks[0], &m_SecondRef);
    // The running maps move up together with the banks. Index 0 now means the second bank, which
    // is why the checks below find secondSpark there.
    ASSERT_EQ(m_pEffects->GetRunningEffects().size(), 1u);
    EXPECT_TRUE(first->m_bDestructionQueued);
    EXPECT_EQ(ActorsOf(0, m_Spark), std::vector<MXActorEntry*>{secondSpark});
    EXPECT_EQ(ActorsOf(0, m_Smoke).size(), 1u);
    m_pWorld->Update(0.1f);
    // The owner plus the spark and the smoke of the second bank.
    EXPECT_EQ(m_pWorld->GetAllActors().size(), 3u);

    // The owner's end queues its tracked actors; they go with the next update.
    m_pWorld->QueueActorDestruction(m_pOwner);
    m_pWorld->Update(0.1f);
    m_pWorld->Update(0.1f);
    EXPECT_TRUE(m_pWorld->GetAllActors().empty());
}

TEST_F(EffectsComponentTest, TheEffectCodeStopsOncePausesAndEndsWithItsSound)
{
    MXProjectData_Core_Raw_MXObjectTransform at;
    // Created straight from the world without an effects component, so what follows is the work of
    // the effect code alone.
    MXActorEntry* actor = m_pWorld->CreateActor(m_pEffectPrefab, &at, nullptr, false, nullptr, false);
    auto* code = actor->GetActorCode<MXActorCode_Effect>();
    ASSERT_EQ(code->m_pParticleShape, actor->GetComponent<MXActorComponent_ParticleShape>());
    code->SetPaused(true, 0.0f);
    EXPECT_TRUE(ParticlesOf(actor)->m_bEmissionPaused);
    code->SetPaused(false, 0.0f);
    EXPECT_FALSE(ParticlesOf(actor)->m_bEmissionPaused);
    // A particle actor lives until it is stopped; the first stop wins.
    Run(1.0f);
    EXPECT_TRUE(IsAlive(actor));
    code->Stop(0.5f, true);
    // A stop with 0 would end the actor at once, as the next part shows. It is ignored here
    // because the 0.5 s stop is already under way.
    code->Stop(0.0f, true);
    EXPECT_FALSE(actor->m_bDestructionQueued);
    Run(0.5f);
    // Still listed after 0.5 s of updates; the actor has to be gone only by 0.7 s.
    EXPECT_TRUE(IsAlive(actor));
    Run(0.2f);
    EXPECT_FALSE(IsAlive(actor));

    // Stop(0) ends at once.
    actor = m_pWorld->CreateActor(m_pEffectPrefab, &at, nullptr, false, nullptr, false);
    actor->GetActorCode<MXActorCode_Effect>()->Stop(0.0f, false);
    EXPECT_TRUE(actor->m_bDestructionQueued);
    m_pWorld->Update(0.1f);

    // Sound only, and the sound has finished (it never had one): gone at the first update.
    MXProjectData_Core_Raw_ActorPrefab* soundOnly = NewPrefab("sound_fx", nullptr);
    soundOnly->m_apComponents.push_back(EffectsTestComponentRecord<MXActorComponent_Object3D>());
    soundOnly->m_apComponents.push_back(EffectsTestComponentRecord<MXActorComponent_SoundSource3D>());
    soundOnly->m_apActorCode.push_back(
        new MXProjectData_Core_Raw_ActorEntryCode(*MXActorCode_Effect::GetStaticType()));
    actor = m_pWorld->CreateActor(soundOnly, &at, nullptr, false, nullptr, false);
    // Makes sure the code found its sound source. Without this check the actor's end could not be
    // put down to the finished sound.
    ASSERT_NE(actor->GetActorCode<MXActorCode_Effect>()->m_pSoundSource, nullptr);
    m_pWorld->Update(0.1f);
    m_pWorld->Update(0.1f);
    EXPECT_FALSE(IsAlive(actor));
}

TEST_F(EffectsComponentTest, TheDataOwnsItsBankReferencesAndCallersKeepTheirs)
{
    AddEntry(m_SecondBank, m_Smoke, m_pEffectPrefab, -1.0f);
    // The record's own data and the actor's copy each free their reference (the leak checker sees it).
    MXProjectData_Core_Raw_ActorPrefab* prefab = NewPrefab("banked", nullptr);
    MXProjectData_Core_Raw_ActorComponent* record = EffectsTestComponentRecord<MXActorComponent_Effects>();
    // Handed over to the record's data, which frees it, so the test must not delete it.
    auto* dataRef = new MXProjectData_Core_Raw_EffectBank_Ref;
    dataRef->m_pBank = &m_SecondBank;
    // The cast holds because the record was built from this component's static type. The reference
    // is added before CreateActor, so the new actor's component starts with a copy of it.
    static_cast<MXActorComponent_Effects*>(record->m_pData)->m_apEffectBanks.push_back(dataRef);
    prefab->m_apComponents.push_back(EffectsTestComponentRecord<MXActorComponent_Object3D>());
    prefab->m_apComponents.push_back(record);
    MXActorEntry* actor = m_pWorld->CreateActor(prefab, nullptr, nullptr, false, nullptr, false);
    auto* effects = actor->GetComponent<MXActorComponent_Effects>();
    ASSERT_EQ(effects->m_apEffectBanks.size(), 1u);
    MXProjectData_Core_Raw_EffectBank_Ref* copy = effects->m_apEffectBanks[0];
    EXPECT_NE(copy, dataRef);
    // Goes in behind the copied reference, so the second bank with the smoke entry keeps index 0
    // here. In the fixture's owner the order is the other way round.
    effects->AddEffectBank(&m_FirstRef); // the caller's, never freed by the component
    effects->PlayEffect(&m_Smoke, false, 1.0f, 0.0f, false, false, false);
    EXPECT_EQ(effects->GetRunningEffects()[0].count(&m_Smoke), 1u);
    // Removed while its smoke effect is running. The component takes the bank out of use but keeps
    // the object until its own end, so the read below is valid.
    effects->RemoveEffectBank(copy, false);
    EXPECT_EQ(copy->m_pBank, &m_SecondBank) << "a removed reference of the data outlives the removal";
    m_pWorld->QueueActorDestruction(actor);
    m_pWorld->Update(0.1f);
    m_pWorld->Update(0.1f);
    // Read after the actor and its component are gone. The reference is a member of the fixture
    // and must not be freed by them.
    EXPECT_EQ(m_FirstRef.m_pBank, &m_FirstBank);
}

// A particle shape's effect spawns on its mesh component's skin; what it shows travels in the update
// record, added to the flags the other components wrote, and a replica makes its pawn and effect from it.
TEST_F(EffectsComponentTest, AParticleShapeFollowsItsMeshsSkinAndAReplicaRebuildsItsEffectFromTheUpdates)
{
    MXProjectData_Core_Raw_Mesh mesh;
    mesh.m_boundingBox = MXAABB({-1.0f, -1.0f, -1.0f}, {1.0f, 1.0f, 1.0f});
    MXProjectData_Core_Raw_RenderShapeMesh shape;
    auto* lod = new MXProjectData_Core_Raw_RenderShapeMeshLod;
    lod->m_apLayers[0]->m_pMesh = &mesh;
    shape.m_apLods.push_back(lod);
    shape.PostLoad();
    MXProjectData_Core_Raw_ActorPrefab* prefab = NewPrefab("skinned fire", nullptr);
    // Gives the mesh component something to show; the check below expects it to have a pawn, which
    // the skin result is then hung on.
    prefab->m_pDefaultEditorShape = &shape;
    prefab->m_apComponents.push_back(EffectsTestComponentRecord<MXActorComponent_Object3D>());
    prefab->m_apComponents.push_back(EffectsTestComponentRecord<MXActorComponent_MeshShape>());
    prefab->m_apComponents.push_back(EffectsTestComponentRecord<MXActorComponent_ParticleShape>());
    MXActorEntry* authority = m_pWorld->CreateActor(prefab, nullptr, nullptr, false, nullptr, false);
    auto* meshShape = authority->GetComponent<MXActorComponent_MeshShape>();
    auto* particles = authority->GetComponent<MXActorComponent_ParticleShape>();
    ASSERT_NE(meshShape->GetPawn(), nullptr);
    ASSERT_NE(particles->GetParticleEffect(), nullptr);
    MXRefPtr<MXSkinnedMeshResult> skin(new MXSkinnedMeshResult);
    meshShape->GetPawn()->m_pSkinnedMeshResult = skin.get();
    particles->m_pMeshComponent = meshShape;
    // The particle shape takes the skin from its mesh component's pawn during Update, so the
    // effect is looked at only after this call.
    particles->Update(0.1f);
    EXPECT_EQ(particles->GetParticleEffect()->m_pSkinnedResult.get(), skin.get());
    meshShape->GetPawn()->m_pSkinnedMeshResult = nullptr;

    MXProjectData_Core_Raw_ParticleSystem system;
    particles->m_pMeshComponent = nullptr;
    particles->SetParticleSystem(&system);
    // Taken after SetParticleSystem, so that the reference is to the effect in use from here on.
    MXParticleEffect& effect = *particles->GetParticleEffect();
    effect.SetEmissionPaused(true);
    effect.m_bDrawOnTop = true;
    // Four different values, each a power of two, so they survive packing into a shorter float
    // without rounding and can be compared exactly. A swapped order would show as well.
    const float custom[4] = {0.5f, 1.0f, 2.0f, 4.0f};
    std::copy(custom, custom + 4, effect.m_afCustomValues);
    tNetworkUpdate_InterpolatedState state;
    // Set before the write, as if other components had filled in their part. The particle shape
    // must add its bits and leave these two standing.
    state.m_State.m_ucFlags =
        tNetworkUpdate_ActorState::kAttachedFlag | tNetworkUpdate_ActorState::kTriggerFlag;
    particles->WriteNetworkUpdate(state.m_State);
    EXPECT_EQ(state.m_State.m_pParticleData, &system);
    EXPECT_EQ(state.m_State.m_ucFlags, tNetworkUpdate_ActorState::kAttachedFlag |
                                           tNetworkUpdate_ActorState::kTriggerFlag |
                                           tNetworkUpdate_ActorState::kParticlePausedFlag |
                                           tNetworkUpdate_ActorState::kParticleDrawFlag);

    // Built by hand and not by a world, so the test has to tear it down itself at the end.
    MXActorEntry replica;
    replica.m_eNetworkMode = ACTOR_NETWORK_REPLICA;
    replica.AddComponent(new MXActorComponent_Object3D);
    auto* copy = new MXActorComponent_ParticleShape;
    replica.AddComponent(copy);
    state.m_vPosition = MXVector3(10.0f, 20.0f, 30.0f);
    // The record holds a packed form of the transform beside the plain position in the state. Both
    // are filled with the same position so that they do not contradict each other.
    MXPackQuantizedTransform(state.m_State.m_transform, state.m_vPosition, nullptr, {1.0f, 1.0f, 1.0f});
    // The replica's shape has had no Init and no system of its own, so the pawn, the effect and
    // its settings checked below come from this one record.
    copy->ReadNetworkUpdate(state);
    ASSERT_NE(copy->GetPawn(), nullptr);
    ASSERT_NE(copy->GetParticleEffect(), nullptr);
    const MXParticleEffect& shown = *copy->GetParticleEffect();
    EXPECT_EQ(copy->GetParticleSystem(), &system);
    EXPECT_EQ(shown.m_vPosition, state.m_vPosition);
    EXPECT_TRUE(shown.m_bEmissionPaused);
    EXPECT_TRUE(shown.m_bDrawOnTop);
    EXPECT_THAT(shown.m_afCustomValues, testing::ElementsAreArray(custom));

    // An update without a system takes the pawn away; the effect stays until the component goes.
    state.m_State.m_pParticleData = nullptr;
    copy->ReadNetworkUpdate(state);
    EXPECT_EQ(copy->GetPawn(), nullptr);
    EXPECT_NE(copy->GetParticleEffect(), nullptr);
    replica.Teardown();
}

// Without a particle effect the shape says so with bit 0, added to what the record's other components wrote.
TEST(ParticleShapeRecord, WithoutAnEffectTheNoEffectBitIsAddedToTheOtherFlags)
{
    MXProjectData_Core_Raw_MXObjectTransform transform;
    transform.UpdateTransforms();
    MXActorEntry actor;
    auto* shape = new MXActorComponent_ParticleShape;
    actor.AddComponent(shape);
    // This is a plain TEST without the fixture, so there is no test particle service. The shape is
    // set up with a transform only and is left without an effect, which is the condition the next
    // check makes sure of.
    shape->Init(nullptr, nullptr, nullptr, &transform);
    ASSERT_EQ(shape->GetParticleEffect(), nullptr);
    tNetworkUpdate_ActorState record;
    // Two foreign flags are set first; a plain assignment in the write would wipe them and fail
    // the comparison.
    record.m_ucFlags = tNetworkUpdate_ActorState::kAttachedFlag | tNetworkUpdate_ActorState::kTriggerFlag;
    shape->WriteNetworkUpdate(record);
    EXPECT_EQ(record.m_ucFlags, tNetworkUpdate_ActorState::kAttachedFlag |
                                    tNetworkUpdate_ActorState::kTriggerFlag |
                                    tNetworkUpdate_ActorState::kParticleNoEffectFlag);
    actor.Teardown();
}
