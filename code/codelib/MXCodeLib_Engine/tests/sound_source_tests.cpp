// The sound-source components over a loopback audio process: the 3D source's states, its loop fade-in
// and fade-out, hibernation, and the 2D source replaying what a replica is sent.
#include "Audio/MXAudioPlayers.h"
#include "Audio/MXAudioProcess.h"
#include "Audio/MXOpenALLibraryWrapper.h"
#include "Audio/MXProjectData_Core_AudioDatabase.h"
#include "Audio/MXSoundPlaybackManager.h"
#include "Foundation/MXSharedMemoryPtr.h"
#include "Framework/MXTime.h"
#include "Geometry/MXHalfFloat.h"
#include "actor/MXActorEntry.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "actorcomponents/MXActorComponent_SoundSource.h"
#include "world/MXWorldNetworkRecords.h"

#include "WaveImages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
// A looping or one-shot sound entry built in memory, without a project file. The members point at
// each other: entry to list, list to variation, variation to sample, sample to payload. A copied
// or moved tSound would still point into the old object, so the tests build each one in place and
// pass only the address of m_Entry.
struct tSound
{
    MXProjectData_Core_Raw_AudioSample m_Sample;
    MXProjectData_Core_Raw_AudioSample_Payload m_Payload;
    MXProjectData_Core_Raw_AudioSoundVariation m_Variation;
    MXProjectData_Core_Raw_AudioSoundVariationList m_List;
    MXProjectData_Core_Raw_AudioSoundEntry m_Entry;

    tSound(float seconds, bool loop)
    {
        const std::vector<uint8_t> bytes = wavetest::MakeTone(22050, 1, seconds);
        // The payload keeps its own copy of the tone. It is sized first because std::copy writes
        // over existing elements and never grows its target.
        m_Payload.m_aData.resize(bytes.size());
        std::copy(bytes.begin(), bytes.end(), m_Payload.m_aData.begin());
        m_Sample.m_pPayloadData = &m_Payload;
        m_Variation.m_pSample = &m_Sample;
        m_List.m_apVariations.push_back(&m_Variation);
        m_Entry.m_pVariationList = &m_List;
        m_Entry.m_bLoop = loop;
    }
};

// Gives each test its own clock, audio process and actor with a position component. Time stands
// still unless a test calls Frame, so the volume in the middle of a fade can be checked at a known
// moment.
class SoundSources : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Reflection is set up once per process. Whichever suite runs first does it, so an
        // existing instance is left alone.
        if (!MXReflectionInterface::GetInstance())
            MXReflectionInterface::DoOneTimeInit();
        MXTime::InitTimeData(m_Time);
        m_Time.m_fTotal = 1.0f;
        // Another suite's framework may have published its clock: it is back afterwards.
        m_pClockBefore = m_TimeCell.Get();
        // The cell holds a pointer, so publishing m_Time once is enough: Frame changes the total
        // in place and readers of the cell see the new value.
        m_TimeCell.Set(&m_Time);
        // The settings are static and not part of a process, so they are put in place before one
        // is made. They also hold for a second process that a test creates later.
        MXOpenALLibraryWrapper::SetDeviceSettings({true, 44100, false});
        m_pAudio = std::make_unique<MXAudioProcess>();
        m_pPosition = new MXActorComponent_Object3D;
        // The position component joins the actor before any sound source does, so that a 3D source
        // can find it when its Init runs.
        m_pActor->AddComponent(m_pPosition);
    }
    void TearDown() override
    {
        m_pActor.reset(); // its sources delete their proxies while audio exists
        m_pAudio.reset();
        MXOpenALLibraryWrapper::SetDeviceSettings({});
        // m_Time is destroyed with the fixture, so the shared cell must not go on pointing at it.
        m_TimeCell.Set(m_pClockBefore);
    }
    // Moves the clock and then runs audio, in that order, so that the update already works with
    // the new time. Only the total advances. Sources are not updated here; a test does that itself
    // when it wants a state change.
    void Frame(float seconds)
    {
        m_Time.m_fTotal += seconds;
        m_pAudio->Update();
    }
    // Looks the wrapper up on each call because a test may replace the audio process. The cast
    // gives null if the process runs on another kind of library wrapper.
    MXOpenALLibraryWrapper* OpenAL()
    {
        return dynamic_cast<MXOpenALLibraryWrapper*>(m_pAudio->GetLibraryWrapper());
    }

    tTimeData m_Time{};
    // The cell is found by its type and group keys, which is why other suites can see what is
    // stored here.
    MXSharedMemoryPtr<tTimeData> m_TimeCell{tTimeData::kCellTypeKey, tTimeData::kCellGroupKey};
    tTimeData* m_pClockBefore = nullptr;
    std::unique_ptr<MXAudioProcess> m_pAudio;
    std::unique_ptr<MXActorEntry> m_pActor = std::make_unique<MXActorEntry>();
    // Borrowed: the actor holds the component, and the pointer is of no use once m_pActor is
    // reset.
    MXActorComponent_Object3D* m_pPosition = nullptr;
};
} // namespace

TEST_F(SoundSources, A3DSourceFadesALoopInAndOutAndReportsItsEnd)
{
    tSound loop(3.0f, true);
    // The checks below follow a linear ramp. After 0.75 s the volume is 0.75 / 1.5 = 0.5, and
    // after 0.75 + 0.8 = 1.55 s the ramp is over and the volume stays at 1.
    loop.m_Entry.m_fLoopFadeInTime = 1.5f;
    auto* source = new MXActorComponent_SoundSource3D;
    m_pActor->AddComponent(source);
    source->m_pSample = &loop.m_Entry;
    source->Init(nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(source->m_iState, MXActorComponent_SoundSource3D::STATE_READY);
    EXPECT_EQ(source->m_pPositionComponent, m_pPosition);
    m_pPosition->m_vPosition = {300.0f, 0.0f, 0.0f};
    // Init has only made the source ready. The first Update starts the sound, even with a time
    // step of zero.
    source->Update(0.0f);
    ASSERT_EQ(source->m_iState, MXActorComponent_SoundSource3D::STATE_PLAYING);
    // Goes from the source's proxy to its player, from there to the first play id and on to the
    // OpenAL handle, with 0 when the player has nothing playing. It needs a live proxy, so the
    // handle is fetched once and kept: after the stop the proxy is null, yet the handle still has
    // to be checked.
    auto handleOf = [&]
    {
        auto* player = m_pAudio->GetPlayerManager()->FindPlayer(source->m_pProxy->GetPlayerId());
        return player->m_aulPlayIds.empty()
                   ? 0u
                   : m_pAudio->GetPlaybackManager()->FindSoundHandle(player->m_aulPlayIds[0]);
    };
    const uint32_t handle = handleOf();
    EXPECT_EQ(OpenAL()->GetVolume(handle), 0.0f); // starts silent
    Frame(0.75f);
    EXPECT_NEAR(OpenAL()->GetVolume(handle), 0.5f, 0.01f);
    Frame(0.8f);
    EXPECT_EQ(OpenAL()->GetVolume(handle), 1.0f); // full after 1.5 s
    // The source follows its actor.
    m_pPosition->m_vPosition = {350.0f, 40.0f, 0.0f};
    // No Frame runs between this and the check, so the source's own Update has to pass the new
    // position on to the playing sound.
    source->Update(0.0f);
    MXSoundDebugInfo info;
    OpenAL()->GetSoundDebugInfo(info, handle);
    EXPECT_EQ(info.m_vPosition.y, 40.0f);

    source->FadeOutSound(0.5f);
    source->Update(0.0f);
    EXPECT_EQ(source->m_iState, MXActorComponent_SoundSource3D::STATE_FADING_OUT);
    // 0.6 s outlasts the fade of 0.5 s. The source then gets two updates to reach the stopped
    // state and let go of its proxy.
    Frame(0.6f);
    source->Update(0.0f);
    source->Update(0.0f);
    EXPECT_EQ(source->m_iState, MXActorComponent_SoundSource3D::STATE_STOPPED);
    EXPECT_EQ(source->m_pProxy, nullptr);
    EXPECT_TRUE(OpenAL()->IsFinished(handle));
}

TEST_F(SoundSources, PausedOrSilentSourcesWaitAndHibernationRearms)
{
    tSound once(0.05f, false);
    auto* source = new MXActorComponent_SoundSource3D;
    m_pActor->AddComponent(source);
    source->m_pSample = &once.m_Entry;
    source->Init(nullptr, nullptr, nullptr, nullptr);
    // Pausing before the start must not use the start up: the source stays ready, and the first
    // Update after the pause plays it.
    source->m_bPaused = true;
    source->Update(0.0f);
    EXPECT_EQ(source->m_iState, MXActorComponent_SoundSource3D::STATE_READY);
    source->m_bPaused = false;
    source->Update(0.0f);
    EXPECT_EQ(source->m_iState, MXActorComponent_SoundSource3D::STATE_PLAYING);
    std::vector<float> mix(2 * 4096);
    // A loopback device only advances when it is asked for samples, so moving the clock alone
    // would not end the sound. 4096 frames at 44100 Hz are about 0.093 s, more than the 0.05 s
    // tone, and the buffer has two floats for each frame.
    OpenAL()->RenderLoopback(mix.data(), 4096);
    Frame(0.1f);
    source->Update(0.0f);
    EXPECT_EQ(source->m_iState, MXActorComponent_SoundSource3D::STATE_STOPPED); // ended by itself
    // Hibernation takes a finished source from stopped back to ready, so a one-shot can play
    // again.
    source->OnHibernate(true);
    EXPECT_EQ(source->m_iState, MXActorComponent_SoundSource3D::STATE_READY);
}

TEST_F(SoundSources, A2DSourcePlaysOncePerArmingAndEveryReplicatedSample)
{
    tSound first(1.0f, false), second(1.0f, false);
    auto* source = new MXActorComponent_SoundSource2D;
    m_pActor->AddComponent(source);
    source->m_pSample = &first.m_Entry;
    source->Init(nullptr, nullptr, nullptr, nullptr);
    source->Update(0.0f);
    ASSERT_NE(source->m_pProxy, nullptr);
    EXPECT_TRUE(source->m_pProxy->IsPlaying());
    EXPECT_TRUE(source->m_bStarted);
    // A replica sent another sample plays it too.
    source->ApplyReplicatedSample(&second.m_Entry);
    ASSERT_NE(source->m_pProxy, nullptr);
    EXPECT_TRUE(source->m_pProxy->IsPlaying());
    EXPECT_EQ(source->m_pSample, &second.m_Entry);
    // Dropping the proxy and clearing m_bStarted together arm the source again.
    source->OnHibernate(true);
    EXPECT_EQ(source->m_pProxy, nullptr);
    EXPECT_FALSE(source->m_bStarted);
}

TEST_F(SoundSources, WithoutAudioNothingPlaysAndTheSourceRetries)
{
    // Audio goes away before the source exists, so both Init and the first Update run without it.
    m_pAudio.reset();
    tSound loop(1.0f, true);
    auto* source = new MXActorComponent_SoundSource3D;
    m_pActor->AddComponent(source);
    source->m_pSample = &loop.m_Entry;
    source->Init(nullptr, nullptr, nullptr, nullptr);
    source->Update(0.0f);
    EXPECT_EQ(source->m_iState, MXActorComponent_SoundSource3D::STATE_READY);
    EXPECT_EQ(source->m_pProxy, nullptr);
    // Only the process is new. The source is not initialised again: it had stayed ready, so its
    // next Update is enough to start it.
    m_pAudio = std::make_unique<MXAudioProcess>();
    source->Update(0.0f);
    EXPECT_EQ(source->m_iState, MXActorComponent_SoundSource3D::STATE_PLAYING);
}

// What the authority's sources write into the update record makes the replica's sources play: the 3D one
// starts the sample on the update that brings it and fades out when the record says so; the 2D one plays
// once.
TEST_F(SoundSources, AReplicasSourcesPlayWhatTheAuthoritysUpdatesCarry)
{
    tSound loop(1.0f, true), beep(0.5f, false);
    auto* authority3D = new MXActorComponent_SoundSource3D;
    auto* authority2D = new MXActorComponent_SoundSource2D;
    m_pActor->AddComponent(authority3D);
    m_pActor->AddComponent(authority2D);
    authority3D->m_pSample = &loop.m_Entry;
    authority2D->m_pSample = &beep.m_Entry;
    // The authority's sources are initialised but never updated, so whatever the replica plays can
    // only have come through the records.
    authority3D->Init(nullptr, nullptr, nullptr, nullptr);
    authority2D->Init(nullptr, nullptr, nullptr, nullptr);

    MXActorEntry replica;
    replica.m_eNetworkMode = ACTOR_NETWORK_REPLICA;
    replica.AddComponent(new MXActorComponent_Object3D);
    auto* replica3D = new MXActorComponent_SoundSource3D;
    auto* replica2D = new MXActorComponent_SoundSource2D;
    replica.AddComponent(replica3D);
    replica.AddComponent(replica2D);
    const tNetworkBuild_ActorState build;
    replica3D->ReadNetworkBuild(build);
    replica2D->ReadNetworkBuild(build);
    // After the build a replica's 3D source is stopped and not ready, so it waits for a sample
    // from an update and does not start by itself.
    EXPECT_EQ(replica3D->m_iState, MXActorComponent_SoundSource3D::STATE_STOPPED);

    // The 3D sample, fading out after a while.
    tNetworkUpdate_InterpolatedState state;
    authority3D->WriteNetworkUpdate(state.m_State);
    EXPECT_EQ(state.m_State.m_pSoundSample, &loop.m_Entry);
    // -1 is what the record carries while no fade-out has been asked for. Both -1 and the 0.5 used
    // below are exact in half precision, so they can be compared without a tolerance.
    EXPECT_EQ(MXConvertHalfToFloat(state.m_State.m_usSoundFadeOutTimePacked), -1.0f);
    replica3D->ReadNetworkUpdate(state);
    EXPECT_EQ(replica3D->m_pSample, &loop.m_Entry);
    EXPECT_EQ(replica3D->m_iState, MXActorComponent_SoundSource3D::STATE_PLAYING);
    ASSERT_NE(replica3D->m_pProxy, nullptr);
    EXPECT_TRUE(replica3D->m_pProxy->IsPlaying());
    authority3D->FadeOutSound(0.5f);
    // The record now carries the same sample with a fade time, and the replica has to fade the
    // sound it is playing.
    authority3D->WriteNetworkUpdate(state.m_State);
    replica3D->ReadNetworkUpdate(state);
    EXPECT_EQ(replica3D->m_fFadeOutTime, 0.5f);
    EXPECT_EQ(replica3D->m_iState, MXActorComponent_SoundSource3D::STATE_FADING_OUT);

    // The 2D sample.
    tNetworkUpdate_InterpolatedState oneShot;
    // A separate record is needed because both kinds of source write to the same m_pSoundSample
    // field.
    authority2D->WriteNetworkUpdate(oneShot.m_State);
    EXPECT_EQ(oneShot.m_State.m_pSoundSample, &beep.m_Entry);
    replica2D->ReadNetworkUpdate(oneShot);
    EXPECT_TRUE(replica2D->m_bStarted);
    ASSERT_NE(replica2D->m_pProxy, nullptr);
    EXPECT_TRUE(replica2D->m_pProxy->IsPlaying());
    // The replica is a local that the fixture's TearDown knows nothing about, so it is taken down
    // here while the audio process still exists.
    replica.Teardown();
}
