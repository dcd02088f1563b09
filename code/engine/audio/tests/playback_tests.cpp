// The playback manager and the player proxies over the loopback back end: the rules that refuse a
// request, the sound limit, cooldowns per owner, variations, fades, and proxies following their sounds.
#include "Audio/MXAudioPlayers.h"
#include "Audio/MXEditorPawnCallbackHandler_SoundEntry.h"
#include "Audio/MXSoundDatabases.h"
#include "AudioTestSupport.h"
#include "Foundation/MXRandom.h"
#include "Framework/MXUserMusic.h"
#include "TestLog.h"
#include "TypeManager/MXTypeManager.h"

#include <memory>

using namespace audiotest;

namespace
{
// Fixture shared by the tests below. Entries take a pointer to the sample, so it is a member here
// and outlives every entry a test builds on its own stack. At 3 s it is also long enough not to
// run out while a test plays it without rendering.
class PlaybackRules : public AudioTest
{
protected:
    tSample m_Sample{MakeTone(22050, 1, 3.0f)};
};
} // namespace

// Two result codes are told apart: 0xFFFFFFFE means a rule refused the request, 0xFFFFFFFF means
// there was nothing playable. Callers have to treat both as "no id".
TEST_F(PlaybackRules, ProbabilityZeroIsRefusedAndFirstIdsAreCounted)
{
    tEntry entry(&m_Sample.m_Sample);
    entry.m_Entry.m_ucProbability = 0;
    const uint64_t owner = 1;
    EXPECT_EQ(Playback()->PlaySoundBySoundDesc(&entry.m_Entry, owner, nullptr, nullptr, false), 0xFFFFFFFEu);
    entry.m_Entry.m_ucProbability = 100;
    // The generator's state is taken directly before the call, so an equal state afterwards proves
    // that a probability of 100 consumes no random number and leaves other users' sequences
    // undisturbed.
    const uint32_t state = MXRandomGeneratorCRT::GetProgramInstance().GetState();
    const uint32_t a = Playback()->PlaySoundBySoundDesc(&entry.m_Entry, owner, nullptr, nullptr, false);
    EXPECT_EQ(MXRandomGeneratorCRT::GetProgramInstance().GetState(), state); // 100 draws nothing
    const uint32_t b = Playback()->PlaySoundBySoundDesc(&entry.m_Entry, owner, nullptr, nullptr, false);
    // Ids come from a running counter, so this holds only while no other play request falls
    // between the two calls.
    EXPECT_EQ(b, a + 1);
    MXTestLogInterface log;
    EXPECT_EQ(Playback()->PlaySoundBySoundDesc(nullptr, owner, nullptr, nullptr, false), 0xFFFFFFFFu);
    EXPECT_TRUE(log.Contains(3, "Could not play Sound from a sound desc"));
}

// Cooldowns are keyed by the pair of owner and entry, where a proxy's player id is the owner. The
// same entry is therefore blocked for one proxy and free for another at the same moment.
TEST_F(PlaybackRules, CooldownBlocksTheSameOwnerNotAnother)
{
    tEntry entry(&m_Sample.m_Sample);
    // Equal bounds fix the cooldown at exactly 2 s, whatever would be picked between them.
    entry.m_Entry.m_fCoolDownMin = entry.m_Entry.m_fCoolDownMax = 2.0f;
    MXAudioPlayerProxyInterface* first = m_pProcess->CreateAudioPlayerProxy(0);
    MXAudioPlayerProxyInterface* second = m_pProcess->CreateAudioPlayerProxy(0);
    EXPECT_EQ(first->GetPlayerId() + 1, second->GetPlayerId());
    EXPECT_TRUE(first->StartSound(&entry.m_Entry, false));
    Frame(1.0f);
    EXPECT_FALSE(first->StartSound(&entry.m_Entry, false));
    EXPECT_TRUE(second->StartSound(&entry.m_Entry, false));
    Frame(1.0f);
    // The two frames add up to 2.0 s, which already counts as expired. It also shows that the
    // refused attempt at 1 s did not restart the cooldown, which would then have lasted until 3 s.
    EXPECT_TRUE(first->StartSound(&entry.m_Entry, false));
    // A destroyed proxy's cooldowns go with it.
    const uint64_t id = first->GetPlayerId();
    // The StartSound just above began a fresh 2 s cooldown. No frame passes before the next check,
    // so that check can succeed only if the destructor removed the entry kept under this id.
    delete first;
    EXPECT_TRUE(Playback()->GetCooldowns().TryStartCooldown(id, &entry.m_Entry));
    delete second;
}

// The table is filled with looping sounds, which do not end by themselves, so a slot can become
// free only by eviction.
TEST_F(PlaybackRules, AtTheLimitALouderRequestEvictsTheQuietest)
{
    tEntry quiet(&m_Sample.m_Sample, true, "quiet");
    tEntry loud(&m_Sample.m_Sample, true, "loud");
    quiet.m_Entry.m_ucPriority = 50;
    const uint64_t owner = 3;
    std::vector<uint32_t> ids;
    for (uint32_t i = 0; i < MXSoundPlaybackManager::kMaxSounds; ++i)
        ids.push_back(Playback()->PlaySoundBySoundDesc(&quiet.m_Entry, owner, nullptr, nullptr, false));
    // An ASSERT, because the refusal and the eviction below mean nothing unless the table is
    // really full.
    ASSERT_EQ(Playback()->GetTrackedCount(), 64u);
    // An equal score is refused.
    loud.m_Entry.m_ucPriority = 50;
    EXPECT_EQ(Playback()->PlaySoundBySoundDesc(&loud.m_Entry, owner, nullptr, nullptr, false), 0xFFFFFFFEu);
    loud.m_Entry.m_ucPriority = 100;
    const uint32_t id = Playback()->PlaySoundBySoundDesc(&loud.m_Entry, owner, nullptr, nullptr, false);
    // Being below 0xFFFFFFFE rules out both result codes in one comparison.
    EXPECT_LT(id, 0xFFFFFFFEu);
    EXPECT_EQ(Playback()->GetTrackedCount(), 64u);
    const auto evicted =
        std::count_if(ids.begin(), ids.end(), [&](uint32_t p) { return !Playback()->FindSoundHandle(p); });
    // One sound went out and one came in, so the count stays at 64 while a single old id has lost
    // its handle. Which one is left open, since all 64 share the same entry and priority.
    EXPECT_EQ(evicted, 1);
}

// The index started last is kept on the entry itself, so it carries over from one call to the
// next. The 10 + 30 plays stay under the limit of 64 even though no frame runs to retire any of
// them.
TEST_F(PlaybackRules, VariationsNeverRepeatTheLastOne)
{
    tSample other(MakeTone(22050, 1, 0.2f), "other");
    tSample third(MakeTone(22050, 1, 0.2f), "third");
    tEntry entry(&m_Sample.m_Sample);
    MXProjectData_Core_Raw_AudioSoundVariation v2, v3;
    v2.m_pSample = &other.m_Sample;
    v3.m_pSample = &third.m_Sample;
    entry.m_List.m_apVariations.push_back(&v2);
    const uint64_t owner = 4;
    uint32_t last = 0xFFFFFFFF;
    for (int i = 0; i < 10; ++i)
    {
        Playback()->PlaySoundBySoundDesc(&entry.m_Entry, owner, nullptr, nullptr, false);
        // The first play has no predecessor. With last still 0xFFFFFFFF, the unsigned 1 - last
        // would be 2, which is no valid index here.
        if (i > 0)
        {
            // With indices 0 and 1, 1 - last is the other one: 0 gives 1 and 1 gives 0.
            EXPECT_EQ(entry.m_Entry.m_ulLastStartedIndex, 1 - last); // two alternate strictly
        }
        last = entry.m_Entry.m_ulLastStartedIndex;
    }
    // With three variations either of the two others may follow, so only inequality and range can
    // be checked. The value of last comes from the loop above, so the first pick after the list
    // has grown is covered too.
    entry.m_List.m_apVariations.push_back(&v3);
    for (int i = 0; i < 30; ++i)
    {
        Playback()->PlaySoundBySoundDesc(&entry.m_Entry, owner, nullptr, nullptr, false);
        EXPECT_NE(entry.m_Entry.m_ulLastStartedIndex, last);
        EXPECT_LT(entry.m_Entry.m_ulLastStartedIndex, 3u);
        last = entry.m_Entry.m_ulLastStartedIndex;
    }
}

TEST_F(PlaybackRules, ProxyFadesAndPositions)
{
    tEntry entry(&m_Sample.m_Sample, true);
    // The cast is unchecked and relies on kind 1 producing the 3D proxy; the tests that need no
    // position pass 0.
    auto* proxy = static_cast<MXAudioPlayerProxy3D*>(m_pProcess->CreateAudioPlayerProxy(1));
    proxy->SetPosition({100.0f, 0.0f, 0.0f});
    ASSERT_TRUE(proxy->StartSound(&entry.m_Entry, false));
    ASSERT_TRUE(proxy->StartSound(&entry.m_Entry, false));
    // The proxy refers to its player by id, and the player holds the play ids of its sounds. Going
    // through the player gives access to each sound separately.
    auto* player =
        static_cast<MXAudioPlayer3D*>(m_pProcess->GetPlayerManager()->FindPlayer(proxy->GetPlayerId()));
    ASSERT_EQ(player->m_aulPlayIds.size(), 2u);
    Frame(1.0f);
    // No frame follows before the positions are read back, so the proxy must hand the new position
    // to sounds already playing at once, and to both of them.
    proxy->SetPosition({150.0f, 20.0f, 0.0f});
    for (uint32_t playId : player->m_aulPlayIds)
    {
        MXSoundDebugInfo info;
        OpenAL()->GetSoundDebugInfo(info, Playback()->FindSoundHandle(playId));
        EXPECT_EQ(info.m_vPosition.x, 150.0f);
        EXPECT_EQ(info.m_vPosition.y, 20.0f);
    }
    // A fade in from silence over 1 s, as the sound source does for a looping entry.
    proxy->SetVolume(0.0f);
    proxy->FadeIn(1.0f, 1.0f);
    Frame(0.5f);
    const uint32_t handle = Playback()->FindSoundHandle(player->m_aulPlayIds[0]);
    // Halfway through the 1 s fade from 0 to 1 the volume is 0.5. The next frame reaches 1.1 s,
    // past the end, where the volume must be exactly 1 and not overshoot.
    EXPECT_NEAR(OpenAL()->GetVolume(handle), 0.5f, 0.01f);
    Frame(0.6f);
    EXPECT_EQ(OpenAL()->GetVolume(handle), 1.0f);
    // FadeOut(2): fading for 2 s, true once more at the end, then false; the sounds end with it.
    proxy->FadeOut(2.0f);
    EXPECT_TRUE(proxy->IsFading());
    Frame(1.0f);
    EXPECT_TRUE(proxy->IsFading());
    EXPECT_NEAR(OpenAL()->GetVolume(handle), 0.5f, 0.01f);
    Frame(1.0f);
    // The frames now total 2.1 s, beyond the 2 s of the fade, so rounding in the sum cannot leave
    // it unfinished.
    Frame(0.1f);
    // Asking changes the answer: this call reports the end of the fade and the next one returns
    // false with no frame between. An additional IsFading call before this line would use up the
    // final true.
    EXPECT_TRUE(proxy->IsFading());
    EXPECT_FALSE(proxy->IsFading());
    EXPECT_TRUE(player->m_aulPlayIds.empty());
    EXPECT_FALSE(proxy->IsPlaying());
    // A short fade stops at once and is no fade.
    ASSERT_TRUE(proxy->StartSound(&entry.m_Entry, false));
    proxy->FadeOut(0.01f);
    EXPECT_FALSE(proxy->IsFading());
    EXPECT_FALSE(proxy->IsPlaying());
    delete proxy;
}

TEST_F(PlaybackRules, OneShotEndClearsPlayingAndProxyDestructionStopsSounds)
{
    tSample shortTone(MakeTone(22050, 1, 0.05f));
    tEntry once(&shortTone.m_Sample);
    tEntry loop(&m_Sample.m_Sample, true);
    MXAudioPlayerProxyInterface* proxy = m_pProcess->CreateAudioPlayerProxy(0);
    ASSERT_TRUE(proxy->StartSound(&once.m_Entry, false));
    EXPECT_TRUE(proxy->IsPlaying());
    // Rendering carries the 0.05 s tone past its end, then Frame lets the playback side take note
    // of it before IsPlaying is asked.
    Render(4096);
    Frame();
    EXPECT_FALSE(proxy->IsPlaying());
    EXPECT_TRUE(proxy->SetVolumeGroupByName()); // no sounds: nothing to move
    ASSERT_TRUE(proxy->StartSound(&loop.m_Entry, false));
    // The handle has to be fetched while the proxy exists, because the way to it leads through the
    // proxy's player. Afterwards it is the means to see that the looping sound was stopped.
    const uint32_t handle = Playback()->FindSoundHandle(
        m_pProcess->GetPlayerManager()->FindPlayer(proxy->GetPlayerId())->m_aulPlayIds[0]);
    delete proxy;
    EXPECT_TRUE(OpenAL()->IsFinished(handle));
    EXPECT_EQ(Playback()->GetTrackedCount(), 0u);
}

TEST_F(PlaybackRules, ProxiesMadeByTheTypeManagerCanBeDestroyed)
{
    // Registered by name; the music messages without a create function.
    EXPECT_NE(MXTypeManagerImpl::GetInstance()->FindTypeByName("MXMusic_ForceMusicTrack"), nullptr);
    EXPECT_EQ(MXTypeManagerImpl::GetInstance()->CreateObject("MXMusic_ForceMusicTrack"), nullptr);
    MXTypedObject* object = MXTypeManagerImpl::GetInstance()->CreateObject("MXAudioPlayerProxy2D");
    ASSERT_NE(object, nullptr);
    // Deletion goes through the base pointer, so it depends on a virtual destructor. This proxy
    // was not made by CreateAudioPlayerProxy, and its destructor must cope with that.
    delete object;
}

TEST_F(PlaybackRules, VolumeGroupsByNameAndGroupFades)
{
    // No call registers the group; setting its name is enough for the lookups below to find it.
    MXProjectData_Core_Raw_AudioVolumeGroup fx;
    fx.m_strName = "FX_TEST";
    MXTestLogInterface log;
    // A missing group answers -1, which cannot be mistaken for a volume, and logs one warning per
    // query.
    EXPECT_EQ(m_pProcess->GetVolumeGroupVolumeMultiplierByName("NO_SUCH_GROUP"), -1.0f);
    EXPECT_EQ(log.Count(3, "is not existing, but someone tried to get its volume"), 1);
    EXPECT_FALSE(m_pProcess->IsVolumeGroupFading("NO_SUCH_GROUP"));
    m_pProcess->SetVolumeGroupUserSettingVolumeMultiplierByName("FX_TEST", 0.8f);
    EXPECT_EQ(fx.m_fVolumeUserMultiplier, 0.8f);
    EXPECT_TRUE(m_pProcess->VolumeGroupFadeOut("FX_TEST", 2.0f, 0));
    EXPECT_TRUE(m_pProcess->IsVolumeGroupFading("FX_TEST"));
    // The second fade replaces the first before a frame has run, so it starts from 1.0 and goes
    // down to 0.5 over 1 s. Half a second in that gives 1.0 - 0.5 * 0.5 = 0.75.
    EXPECT_TRUE(m_pProcess->VolumeGroupFadeIn("FX_TEST", 0.5f, 1.0f, 0));
    Frame(0.5f);
    EXPECT_NEAR(fx.m_fVolumeMultiplier, 0.75f, 0.01f);
    Frame(0.6f);
    EXPECT_FALSE(m_pProcess->IsVolumeGroupFading("FX_TEST"));
    EXPECT_EQ(fx.m_fVolumeMultiplier, 0.5f);
    // A duration of 0 takes effect inside the call, without waiting for a frame.
    EXPECT_TRUE(m_pProcess->VolumeGroupFadeOut("FX_TEST", 0.0f, 0));
    EXPECT_EQ(fx.m_fVolumeMultiplier, 0.0f);
}

// The listed groups are silent while the platform's music player is silent, audible while it plays.
TEST_F(PlaybackRules, BackgroundMusicGroupsFollowThePlatformsMusicPlayer)
{
    MXProjectData_Core_Raw_AudioVolumeGroup bgm;
    bgm.m_strName = "BGM_TEST";
    m_pProcess->AddBackgroundMusicVolumeGroup("BGM_TEST");
    // Static, so that the lambda can read it without a capture.
    static bool s_bPlaying = false;
    // The query is global state and is put back at the end. The checks between are EXPECTs, which
    // do not leave the test early and so cannot skip that.
    const MXUserMusicPlayingQuery saved = MXGetUserMusicPlayingQuery();
    MXSetUserMusicPlayingQuery([] { return s_bPlaying; });
    // The order passes through both changes, from audible to muted and back again.
    for (const bool playing : {true, false, true})
    {
        s_bPlaying = playing;
        Playback()->UpdateBackgroundMusicMute();
        EXPECT_EQ(bgm.m_bMuted, !playing) << playing;
    }
    MXSetUserMusicPlayingQuery(nullptr);
    Playback()->UpdateBackgroundMusicMute();
    EXPECT_TRUE(bgm.m_bMuted) << "no platform: not playing";
    MXSetUserMusicPlayingQuery(saved);
}

TEST_F(PlaybackRules, InterfaceBasics)
{
    EXPECT_EQ(MXAudioInterface::GetInstance(), m_pProcess.get());
    EXPECT_TRUE(m_pProcess->IsDopplerEnabled());
    m_pProcess->SetDopplerEnabled(false);
    EXPECT_FALSE(m_pProcess->IsDopplerEnabled());
    MXProjectData_Core_Raw_AudioVolumeGroup music, child;
    music.m_strName = "MUSIC";
    child.m_pParentGroup = &music;
    // The child has no name of its own and counts as music only through its parent.
    EXPECT_TRUE(Playback()->IsInMusicGroup(&child));
    EXPECT_FALSE(Playback()->IsInMusicGroup(nullptr));
    m_pProcess.reset();
    EXPECT_EQ(MXAudioInterface::GetInstance(), nullptr);
    // A new process is put back so that the fixture is not left with a null m_pProcess.
    m_pProcess = std::make_unique<MXAudioProcess>();
}

TEST_F(PlaybackRules, PlayIdsSkipTheResultCodesAndZeroWhenTheyWrap)
{
    tEntry entry(&m_Sample.m_Sample);
    const uint64_t owner = 9;
    // The counter is advanced before use: 0xFFFFFFFC yields 0xFFFFFFFD, the last usable id. The
    // next three values are the two result codes and 0, so the following id is 1. The counter is
    // static, so ids in other tests should only be compared with each other.
    MXSoundPlaybackManager::SetPlayIdCounter(0xFFFFFFFCu);
    EXPECT_EQ(Playback()->PlaySoundBySoundDesc(&entry.m_Entry, owner, nullptr, nullptr, false), 0xFFFFFFFDu);
    EXPECT_EQ(Playback()->PlaySoundBySoundDesc(&entry.m_Entry, owner, nullptr, nullptr, false), 1u);
    EXPECT_NE(Playback()->FindSoundHandle(1u), 0u);
}

TEST_F(PlaybackRules, TheEditorPreviewPlaysAnEntryOnceAndRetriesARefusal)
{
    tSample shortTone(MakeTone(22050, 1, 0.05f));
    tEntry entry(&shortTone.m_Sample);
    MXEditorPawnCallbackHandler_SoundEntry other;
    // The type passed along decides what the handler accepts. A sample is no sound entry, so
    // neither entry nor proxy is set.
    other.SetHandledObject(MXProjectData_Core_Raw_AudioSample::GetReflectedDataType(), &shortTone.m_Sample);
    EXPECT_EQ(other.m_pSoundEntry, nullptr);
    EXPECT_EQ(other.m_pProxy, nullptr);

    MXEditorPawnCallbackHandler_SoundEntry preview;
    // The states seen here are 2 for idle or done, 0 for waiting to start and 1 for playing.
    EXPECT_EQ(preview.m_iPreviewState, 2);
    // Probability 0 makes the refusal certain instead of a matter of chance.
    entry.m_Entry.m_ucProbability = 0;
    preview.SetHandledObject(MXProjectData_Core_Raw_AudioSoundEntry::GetReflectedDataType(), &entry.m_Entry);
    ASSERT_NE(preview.m_pProxy, nullptr);
    preview.OnPawnUpdate({{10.0f, 0.0f, 0.0f}});
    EXPECT_EQ(preview.m_iPreviewState, 0); // refused: tried again
    entry.m_Entry.m_ucProbability = 100;
    preview.OnPawnUpdate({{10.0f, 0.0f, 0.0f}});
    EXPECT_EQ(preview.m_iPreviewState, 1);
    Render(4096);
    Frame();
    // The end of the sound is noticed in an update, not when it happens, so this call is what
    // moves the state from 1 to 2.
    preview.OnPawnUpdate({});
    EXPECT_EQ(preview.m_iPreviewState, 2);
    preview.OnPawnUpdate({});
    EXPECT_EQ(preview.m_iPreviewState, 2); // once only
    EXPECT_FALSE(preview.m_pProxy->IsPlaying());
}

TEST_F(PlaybackRules, AVariationWhoseSampleIsGoneIsNotPlayed)
{
    // The entry outlives its sample, as a sound database kept over a reload of the samples does.
    auto gone = std::make_unique<tSample>(MakeTone(22050, 1, 0.5f), "gone");
    tEntry entry(&gone->m_Sample);
    const uint64_t owner = 1;
    // The entry was built while the sample was alive and still lists its variation. The request
    // must end as a failure, 0xFFFFFFFF, and not as a refusal by a rule.
    gone.reset();
    MXTestLogInterface log;
    EXPECT_EQ(Playback()->PlaySoundBySoundDesc(&entry.m_Entry, owner, nullptr, nullptr, false), 0xFFFFFFFFu);
    EXPECT_TRUE(log.Contains(3, "Failed to find sound sample associated to sound descr variation"));
}
