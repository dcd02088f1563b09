// The network encoding as peers use it: a host table of every registered network type, objects sent with
// their type header, and records filled member by member with values that differ from their defaults.
#pragma once

#include "IO/MXIOStream_MemoryDynamic.h"
#include "Platform/MXPlatformController.h"
#include "Platform/MXPlatformServiceLan.h"
#include "Platform/MXPlatformServiceUser.h"
#include "ProjectData/MXProjectData_Core_Raw_InputTranslator.h"
#include "Reflection/MXAttributes.h"
#include "Reflection/MXNetworkTypeTable.h"
#include "Reflection/MXReflectionInterface.h"
#include "ScopedEnv.h"
#include "ScratchFolder.h"
#include "projectdata/GHPerks.h"
#include "projectdata/GHUpgrades.h"
#include "session/GHGameSession.h"

#include <gtest/gtest.h>

#include "ScopedEnv.h"
#include "ScratchFolder.h"
#include "session/GHGameSession.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

MXReflectionInterface* GHTestReflection();

// Numbers every registered network type, as a session does when it starts; the host's numbering of the
// cross-referenced objects of `xrefType` may be given.
void GHInstallHostTypeTable(MXReflectedDataType* xrefType = nullptr,
                            const std::vector<tNetworkXRefRecord>& hostXRefs = {});

// The bytes of the object sent with its type header.
std::vector<uint8_t> GHEncode(const void* object, MXReflectedDataType* type);

// Decodes one datagram; null when it is dropped. The caller destroys the result through the type.
void* GHDecode(const std::vector<uint8_t>& bytes, MXReflectedDataType** type);

// Whether two objects of the type hold the same stored values, following owned pointers; cross-references
// must point at the same objects.
bool GHDeepEqual(const void* first, const void* second, MXReflectedDataType* type);

// Sets every reflected value member to a value of its own derived from `seed` (flags to 1, enumerations to
// small valid values, strings and arrays to two entries); pointers stay null.
void GHFillMembers(void* object, MXReflectedDataType* type, uint32_t seed);

// The object archived as a save file is, and an archive read back with its post-loads run; null when refused.
std::vector<uint8_t> GHArchive(const void* object, MXReflectedDataType* type);
void* GHReadArchive(const std::vector<uint8_t>& bytes, MXReflectedDataType* type);

// The type's member names in declaration order.
std::vector<std::string> GHMemberNames(MXReflectedDataType* type);

// Equipment attributes and meta upgrades for tests; the caller, or the list an attribute joins, owns them.
GHEquipmentAttribute* GHMakeTestAttribute(eGHItemAttributeType type, float value = 0.0f);
// An item whose single attribute instance holds the attributes (owned by the item).
GHProjectData_EquipmentInstance* GHMakeTestItem(std::initializer_list<GHEquipmentAttribute*> attributes = {});
GHEquipmentAttribute* GHMakeTestEffect(eProjectileEffect effect,
                                       GHProjectData_ShotPattern* pattern = nullptr);
GHProjectData_MetaUpgrade* GHMakeTestMetaUpgrade(const char* name, uint32_t maxPicks,
                                                 ePatternOverrideType patternOverride = PATTERNOVERRIDE_NONE,
                                                 const char* story = "");

// The five input-translator resources the player's settings copy, as the sample data has them: "default",
// "gamepadfree", "gamepad1", "gamepad2", "gamepad3", each with the one command "Jump" on a button of its
// own (A, B, X, Y and the left shoulder, in that order).
struct tGHBindingResources
{
    tGHBindingResources();
    std::vector<std::unique_ptr<MXProjectData_Core_Raw_InputTranslator>> m_apConfigs;
};
eInputButton GHJumpButton(const MXProjectData_Core_Raw_InputTranslator* config);

// Starts and ends the LAN platform services and a game session on them, with the persona's saved user in
// the scratch folder; what the session fixture and tests that need a session beside their own fixture share.
void GHStartTestSession(tScratchFolder& scratch, const std::string& persona,
                        std::unique_ptr<MXPlatformServiceLan>& services,
                        std::unique_ptr<GHGameSession>& session);
void GHEndTestSession(std::unique_ptr<MXPlatformServiceLan>& services,
                      std::unique_ptr<GHGameSession>& session);

// A game session on the LAN platform services, in a scratch user folder whose saved user has the persona.
class GHGameSessionFixture : public testing::Test
{
public:
    explicit GHGameSessionFixture(const char* persona) : m_strPersona(persona) {}
    void SetUp() override;
    void TearDown() override;

    std::string m_strPersona;
    tScratchFolder m_Scratch;
    tScopedEnv m_UserData{"XDG_DATA_HOME", m_Scratch.Path().string()};
    tScopedEnv m_Lang{"LANG", "C"};
    tScopedEnv m_Lan{"KELVARAN_LAN", "loopback"};
    tGHBindingResources m_Bindings; // loaded before any settings, as in the program
    std::unique_ptr<MXPlatformServiceLan> m_pServices;
    std::unique_ptr<GHGameSession> m_pSession;
};

// The local user's player on a gamepad of its own, in the session's first UI slot while it lives. Leave
// any network session before it goes: a client's slot 0 is not this player's.
struct tGHLocalPadPlayer
{
    tGHLocalPadPlayer(MXPlatformServiceLan& services, GHGameSession& session);
    ~tGHLocalPadPlayer();
    tGHLocalPadPlayer(const tGHLocalPadPlayer&) = delete;
    tGHLocalPadPlayer& operator=(const tGHLocalPadPlayer&) = delete;

    GHGameSession& m_Session;
    MXPlatformServiceUser* m_pUsers;
    MXRefPtr<MXPlatform_Controller> m_pPad;
    MXPlatform_Player* m_pPlayer = nullptr;
    bool m_bAdded = false;
};

// The same with the local user "player".
class GHSessionTest : public GHGameSessionFixture
{
public:
    GHSessionTest() : GHGameSessionFixture("player") {}
};

// A hero for perk activations: its slot and actor, and what the perks asked of it.
class GHTestPerkHero : public GHPerkHero
{
public:
    explicit GHTestPerkHero(uint32_t slot = 0, MXActorEntry* actor = nullptr)
        : m_uiSlot(slot), m_pActor(actor)
    {
    }
    uint32_t GetPlayerSlot() const override { return m_uiSlot; }
    MXActorEntry* GetPerkActor() const override { return m_pActor; }
    void SpawnAtHero(MXProjectData_Core_Raw_ActorPrefab* prefab) override { m_apSpawned.push_back(prefab); }
    void FireShotPattern(GHProjectData_ShotPattern* pattern) override { m_apFired.push_back(pattern); }
    void RefreshEquipmentStats() override { ++m_uiRefreshes; }
    void RepairSecondWeapon(float amount) override { m_fRepaired += amount; }
    void AddOrbitalShields(uint32_t count) override { m_uiShields += count; }

    uint32_t m_uiSlot;
    MXActorEntry* m_pActor;
    std::vector<MXProjectData_Core_Raw_ActorPrefab*> m_apSpawned;
    std::vector<GHProjectData_ShotPattern*> m_apFired;
    uint32_t m_uiRefreshes = 0;
    float m_fRepaired = 0.0f;
    uint32_t m_uiShields = 0;
};
