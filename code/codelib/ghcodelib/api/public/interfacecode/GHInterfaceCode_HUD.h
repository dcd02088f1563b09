// The in-mission overlay: one panel per player (health, experience, gold, secondary weapon, armor
// ability, dead state, portrait, colour), the mission timer, the minimap of the level's chunks, the pickup
// prompts, the story messages and the unlock pop-up. It drives four movies; its content is refreshed by
// a job the owning state queues to the interface system every frame. Values reach the movies only when
// they change, except the few the movies animate every frame. Main thread only.
#pragma once

#include "Foundation/MXEnumConverter.h"
#include "JobSystem/MXJob.h"
#include "interfacecode/GHInterfaceCodes.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class MXActorEntry;
struct MXAABB;
struct MXVector3;
class GHGameSession;
struct GHGameSession_Datagram_P2S_PlayerHealthChanged;
struct GHActorTrigger_ItemPickupContact_Payload;
class GHInterfaceHudUpdateJob;
class GHActorComponent_ShowOnMinimap;

class GHInterfaceCode_HUD final : public GHInterfaceCode_MovieScreen
{
    MX_DECLARE_TYPE(GHInterfaceCode_HUD)
    MX_DECLARE_REFLECTED_TYPE(GHInterfaceCode_HUD)

    static constexpr uint32_t kSlots = 4;
    static constexpr uint32_t kNoChunk = 9999;
    static constexpr const char* kHudMovie = "interface_hud.gfx";
    static constexpr const char* kStoryMovie = "interface_storymessages.gfx";
    static constexpr const char* kMinimapMovie = "interface_minimap.gfx";
    static constexpr const char* kUnlockPopupMovie = "interface_unlockpopup.gfx";
    static constexpr const char* kGoldColour = "0xFFF200";
    static constexpr const char* kExperienceColour = "0x0094CC";

    enum tPlayerHUDArmorState : int32_t
    {
        ARMOR_FULL = 0,
        ARMOR_SHOULDERS_OFF = 1,
        ARMOR_ARMS_OFF = 2,
        ARMOR_CHEST_OFF = 3,
        ARMOR_LEGS_OFF = 4,
        ARMOR_DEAD = 5,
    };
    // What a minimap object shows; the movie draws each kind with its own symbol.
    enum tMapObject : int32_t
    {
        MAPOBJECT_NONE = 0,
        MAPOBJECT_JACKPODBIG,
        MAPOBJECT_JACKPODSMALL,
        MAPOBJECT_PRISONER,
        MAPOBJECT_UPGRADE,
        MAPOBJECT_BOSS,
        MAPOBJECT_MEDPACK,
        MAPOBJECT_FLAG,
        MAPOBJECT_BATTLEGATE,
        MAPOBJECT_ARENA,
        MAPOBJECT_WEAPON,
        MAPOBJECT_VAULT,
        MAPOBJECT_REPAIRKIT,
        MAPOBJECT_TINYMEDPACK,
        MAPOBJECT_SHOP,
        MAPOBJECT_COUNT
    };

    GHInterfaceCode_HUD();
    ~GHInterfaceCode_HUD() override;

    // ---- Lifecycle (the owning state) ----
    void CreateMovies();
    void RemoveMovies();
    void InitPlayers();
    void QueueUpdateJob();
    // The frame's refresh with the frame's delta (seconds); the update job runs it.
    void Update(float dt);

    void InitBaseClass(MXInterfaceValue* values) override;
    bool HandleInput(MXInputState* input) override;
    void OnCallback(const char* method, const MXInterfaceValue* values, uint32_t count) override;

    // Slot 0 always shows the local player: online, player L and player 0 trade places. Its own inverse.
    static uint32_t SlotForPlayer(uint32_t player, uint32_t localIndex);
    // The same for the running session (identity offline).
    static uint32_t GetHudSlotForPlayer(uint32_t player);
    // Whole minutes and seconds, "%02i:%02i".
    static std::string FormatTime(float seconds);
    // Health as the panel shows it: below 0.5 is 0, up to 1 is 1, else truncated.
    static uint32_t AdjustedHealth(float health);
    // The HUD's prompts price: empty for no cost; red font tag when the player cannot afford it.
    static std::string PriceText(int32_t cost, float factor, bool canAfford);

    // ---- Panel operations (nothing without the hud movie) ----
    void ShowPlayerPanel(uint32_t index, uint32_t slot, bool show);
    void SetPlayerColor(uint32_t slot, uint32_t index);
    void SetPlayerHealth(uint32_t slot, uint32_t maximum, uint32_t health, bool force);
    void SetDeathCounter(uint32_t slot, uint32_t health, uint32_t reviveTime);
    void SetPlayerLevelUp(uint32_t slot, uint32_t unclaimed, bool force);
    void ShowPlayerXPBar(uint32_t slot, bool show);
    void SetPlayerLevelInfo(uint32_t slot, uint32_t xp, uint32_t nextLevelXp, uint32_t totalLevels,
                            bool force);
    void SetPlayerGold(uint32_t slot, uint32_t gold, bool silent);
    void UpdateWeaponDisplay(uint32_t slot, float ammo, float maxAmmo, float weaponHealth,
                             float maxWeaponHealth);
    // Shows the slot's weapon record (name, icon, curse or blessing); a new weapon recreates it.
    void CreateWeaponDisplay(uint32_t slot);
    void SetArmorAbility(uint32_t slot, uint32_t percent);
    void ShowTimerCounter(bool show);
    void SetTimerCounter(const char* icon, const char* text, const char* label);
    void SetPlayerDead(uint32_t slot, bool dead);

    // ---- Prompts, story messages and the unlock pop-up ----
    void ShowLevelEndInfo(uint32_t player, bool show);
    // A touched pickup's prompt: an offered meta upgrade, a weapon to swap in, anything else to buy.
    void ShowNewUpgradeInfo(uint32_t player, const char* name, const char* icon, const char* description,
                            const char* extra, int32_t price, bool canAfford, const char* currency,
                            bool holdToPick);
    void ShowBuyInfo(uint32_t player, const GHActorTrigger_ItemPickupContact_Payload& offer);
    void ShowSwapInfo(uint32_t player, const GHActorTrigger_ItemPickupContact_Payload& offer);
    void HideInfo(uint32_t player);
    void HideNewUpgradeInfo(uint32_t player);
    void PickWeapon(uint32_t player);
    void CannotAffordFeedback(uint32_t player);
    void CollectUpgrade(uint32_t player, const char* icon);
    void ShowHoldToPickProgress(uint32_t slot, float progress);
    void EndHoldToPickProgress(uint32_t slot);
    void PlayStoryMessage(const char* text, const char* soundFile, float displaySeconds);
    void ShowUnlockPopup(const char* name, const char* icon);

    // ---- Minimap ----
    // Sets the grid up once a world with areas exists; forced rebuilds it.
    void SetupMinimap(bool force);
    void UpdateMinimapPlayers();
    // The chunk of a world position; clamped into the grid.
    uint32_t GetChunkIndex(float x, float z) const;
    bool IsMinimapSetUp() const { return m_bMinimapSetUp; }
    uint32_t GetMinimapColumns() const { return m_ulColumns; }
    uint32_t GetMinimapRows() const { return m_ulRows; }
    // The grid and its chunks from area boxes and each area's four flags (what SetupMinimap does with the
    // world's); no boxes leaves the minimap unset.
    bool SetupMinimapFromAreas(const std::vector<MXAABB>& areas,
                               const std::vector<std::array<uint8_t, 4>>& flags);
    // Moves a player's marker to a world position (null: the player left); what the poll does per hero.
    void MovePlayerOnMinimap(uint32_t player, const MXVector3* position);
    // False until the grid is set up: owners retry.
    bool CreateMapObject(int32_t id, uint32_t kind, float x, float z);
    void RemoveMapObject(int32_t id);
    // What a marker calls: placed objects' owners are kept, so that a rebuilt grid has them place again.
    bool AddMinimapObject(GHActorComponent_ShowOnMinimap* owner, int32_t id, uint32_t kind, float x, float z);
    // A negative id only forgets the owner.
    void RemoveMinimapObject(GHActorComponent_ShowOnMinimap* owner, int32_t id);
    const std::vector<GHActorComponent_ShowOnMinimap*>& GetMinimapObjectOwners() const
    {
        return m_apMinimapOwners;
    }
    void SetKeyCountSuper(int32_t count);
    void UpdateSmallKeys();

    MXInterface* GetStoryMovie() const { return m_pStoryMovie; }
    MXInterface* GetMinimapMovie() const { return m_pMinimapMovie; }
    MXInterface* GetUnlockPopupMovie() const { return m_pUnlockPopupMovie; }
    bool ArePlayersInitialised() const { return m_bPlayersInitialised; }
    uint32_t GetLastGold(uint32_t slot) const { return m_aulLastGold[slot % kSlots]; }
    uint32_t GetLastHealth(uint32_t slot) const { return m_aulLastHealth[slot % kSlots]; }
    uint32_t GetLastMaxHealth(uint32_t slot) const { return m_aulLastMaxHealth[slot % kSlots]; }
    bool IsPanelShown(uint32_t slot) const { return m_abPanelShown[slot % kSlots]; }
    bool GetKeyboardLabels(uint32_t player) const { return m_abKeyboardLabels[player % kSlots]; }

    float m_fMinimapPollTime = 0.1f; // seconds between minimap refreshes

private:
    bool Send(MXInterface* movie, const char* method, const MXInterfaceValue* values, uint32_t count);
    // The hero of the player shown in a slot, with its position; false without one.
    bool HeroPositionOfSlot(uint32_t slot, MXVector3& out) const;
    void ShowFlyingText(uint32_t slot, int32_t value, const char* colour);
    void RefreshPanelFromRecord(uint32_t slot, const GHGameSession_Datagram_P2S_PlayerHealthChanged& record);
    void ShowHealthOrDeath(uint32_t slot, const GHGameSession_Datagram_P2S_PlayerHealthChanged& record);
    void DestroyWeaponDisplay(uint32_t slot);
    void UpdateTimer(bool inHub);
    void OnHudCreated();
    void UpdateNameTag(uint32_t player, uint32_t slot);
    MXInterface* CreateReplacing(const char* name, uint32_t drawOrder, MXInterface* previous);

    // One job queued again every frame: a new one per frame would cost an allocation each.
    MXRefPtr<GHInterfaceHudUpdateJob> m_pUpdateJob;
    MXInterface* m_pStoryMovie = nullptr;
    MXInterface* m_pMinimapMovie = nullptr;
    MXInterface* m_pUnlockPopupMovie = nullptr;
    bool m_bPlayersInitialised = false;
    std::array<bool, kSlots> m_abWeaponDisplayShown{true, true, true, true};
    std::array<float, kSlots> m_afLastAmmo;
    std::array<int32_t, kSlots> m_aiLastMaxAmmo{-1, -1, -1, -1};
    std::array<bool, kSlots> m_abKeyboardLabels{false, true, true, true}; // by player index
    std::array<uint32_t, kSlots> m_aulLastGold{};
    std::array<uint32_t, kSlots> m_aulLastHealth{};
    std::array<uint32_t, kSlots> m_aulLastMaxHealth{};
    std::array<uint32_t, kSlots> m_aulLastExperience{999999, 999999, 999999, 999999};
    std::array<uint32_t, kSlots> m_aulLastUnclaimed{};
    std::array<bool, kSlots> m_abPanelShown{};
    std::array<std::string, kSlots> m_astrPortrait;
    bool m_bTimerShown = false;

    // Minimap: the grid's top-left corner in world units, its size and who stands where.
    float m_fOriginX = 0.0f;
    float m_fOriginZ = 0.0f;
    uint32_t m_ulColumns = 1;
    uint32_t m_ulRows = 1;
    float m_fPollCountdown = 0.1f;
    std::array<uint32_t, kSlots> m_aulPlayerChunk{kNoChunk, kNoChunk, kNoChunk, kNoChunk};
    std::map<uint32_t, bool> m_ChunkFlags; // chunk -> the movie draws its visits
    bool m_bMinimapSetUp = false;
    std::vector<GHActorComponent_ShowOnMinimap*> m_apMinimapOwners;
    int32_t m_iLastSmallKeys = 0;
};

template <> struct MXEnumDeclaration<GHInterfaceCode_HUD::tPlayerHUDArmorState>
{
    static constexpr int32_t kCount = 6;
    static void Declare(MXEnumConverterBase& table);
};

template <> struct MXEnumDeclaration<GHInterfaceCode_HUD::tMapObject>
{
    static constexpr int32_t kCount = 15;
    static void Declare(MXEnumConverterBase& table);
};

// Queued by the owning state each frame; the interface system runs it on the main thread before it
// advances the movies. The HUD owns it and detaches it when it goes, so a job still queued then does
// nothing.
class GHInterfaceHudUpdateJob final : public MXJob
{
public:
    explicit GHInterfaceHudUpdateJob(GHInterfaceCode_HUD* hud) : m_pHUD(hud) {}
    void Run() override;
    const char* GetName() const override { return "GHInterfaceHudUpdateJob"; }
    void Detach() { m_pHUD = nullptr; }

private:
    GHInterfaceCode_HUD* m_pHUD;
};
