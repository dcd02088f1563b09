// The HUD's minimap: the level's areas laid out on a grid of chunks, the players' chunks and markers, map
// objects and the key counters.
#include "Geometry/MXAABB.h"
#include "Geometry/MXVector3.h"
#include "Interface/MXInterfaceProcess.h"
#include "actor/MXActorEntry.h"
#include "actorcode/GHActorCode_Hero.h"
#include "actorcomponents/GHMissionComponents.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "codelib/GHInputCommand.h"
#include "codelib/GHWorldAccess.h"
#include "interfacecode/GHBindingLabels.h"
#include "interfacecode/GHInterfaceCode_HUD.h"
#include "session/GHCoopSession.h"
#include "session/GHGameSession.h"
#include "session/GHGameSessionDatagrams.h"
#include "world/MXWorld.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace
{
// World size of one grid cell along x and z. SetupMinimapFromAreas repeats both as the integers
// 7500 and 4000, and the marker scales follow from them: 7500 * 0.008 = 60 and 4000 * 0.01 = 40,
// the column and row steps sent with SetupChunk. Change one and the others have to follow, or
// markers drift off their cells.
constexpr float kChunkWidth = 7500.0f;
constexpr float kChunkHeight = 4000.0f;

// Drops the fraction and turns zero, negative and NaN input into 0, since converting a negative
// float to an unsigned integer is undefined: 12.9 gives 12, -3 gives 0.
uint32_t TruncatedCoordinate(float value)
{
    return value > 0.0f ? static_cast<uint32_t>(value) : 0;
}
} // namespace

// Cells are numbered down each column first: with 3 rows, column 2 and row 1 give 1 + 2 * 3 = 7.
// Rows count from the largest z downwards, columns from the smallest x upwards. Positions outside
// the grid land in the nearest edge cell.
uint32_t GHInterfaceCode_HUD::GetChunkIndex(float x, float z) const
{
    const float largest = std::numeric_limits<float>::max();
    const float dx = std::clamp(x - m_fOriginX, 0.0f, largest);
    const float dz = std::clamp(m_fOriginZ - z, 0.0f, largest);
    // The 10 units move a position just short of a border into the next cell: 3995 becomes 4005
    // and falls in row 1. Capping at 4.0e9 keeps the quotient within uint32_t before the cast. The
    // row count must be at least 1, or the subtraction wraps; SetupMinimapFromAreas sees to that.
    const uint32_t row =
        std::min(static_cast<uint32_t>(std::min((dz + 10.0f) / kChunkHeight, 4.0e9f)), m_ulRows - 1);
    const uint32_t column =
        std::min(static_cast<uint32_t>(std::min((dx + 10.0f) / kChunkWidth, 4.0e9f)), m_ulColumns - 1);
    return row + column * m_ulRows;
}

// Derives origin and grid size from the box around all areas, then sends every cell to the movie.
// An empty list returns false and leaves the existing grid state as it was.
bool GHInterfaceCode_HUD::SetupMinimapFromAreas(const std::vector<MXAABB>& areas,
                                                const std::vector<std::array<uint8_t, 4>>& areaFlags)
{
    if (areas.empty())
        return false;
    float minX = areas.front().m_vMin.x, maxX = areas.front().m_vMax.x;
    float minZ = areas.front().m_vMin.z, maxZ = areas.front().m_vMax.z;
    for (const MXAABB& area : areas)
    {
        minX = std::min(minX, area.m_vMin.x);
        maxX = std::max(maxX, area.m_vMax.x);
        minZ = std::min(minZ, area.m_vMin.z);
        maxZ = std::max(maxZ, area.m_vMax.z);
    }
    m_fOriginX = minX;
    m_fOriginZ = maxZ;
    // A level smaller than one chunk still has one: no grid would leave every index without a cell.
    m_ulColumns = std::max(1u, (TruncatedCoordinate(maxX - m_fOriginX) + 2500u) / 7500u);
    // A leftover strip earns its own row only from 3000 units up: a depth of 11000 gives 12000 /
    // 4000 = 3 rows, 10999 gives 2. For columns the limit is 5000. Areas in a narrower strip are
    // clamped into the last row or column by GetChunkIndex.
    m_ulRows = std::max(1u, (TruncatedCoordinate(m_fOriginZ - minZ) + 1000u) / 4000u);
    m_ChunkFlags.clear();
    auto setupChunk =
        [this](uint32_t index, uint32_t column, uint32_t row, const std::array<uint8_t, 4>& flags)
    {
        const MXInterfaceValue values[8] = {UnsignedValue(index),     UnsignedValue(column * 60),
                                            UnsignedValue(row * 40),  BoolValue(flags[0] != 0),
                                            BoolValue(flags[1] != 0), BoolValue(flags[2] != 0),
                                            BoolValue(flags[3] != 0), StringValue("unknown")};
        Send(m_pMinimapMovie, "SetupChunk", values, 8);
    };
    // Every cell is first sent with its flags off. The area loop sends the occupied ones again
    // with their real flags, so it has to run second.
    for (uint32_t c = 0; c < m_ulColumns; ++c)
        for (uint32_t r = 0; r < m_ulRows; ++r)
            setupChunk(c * m_ulRows + r, c, r, {0, 0, 0, 0});
    for (uint32_t k = 0; k < areas.size(); ++k)
    {
        // An area belongs to the single cell under its centre, however large it is. When two
        // centres share a cell, the later area's flags win.
        const MXAABB& area = areas[k];
        const uint32_t i =
            GetChunkIndex((area.m_vMin.x + area.m_vMax.x) * 0.5f, (area.m_vMin.z + area.m_vMax.z) * 0.5f);
        // An area without a matching flag entry counts as having all four flags off.
        const std::array<uint8_t, 4> flags = k < areaFlags.size() ? areaFlags[k] : std::array<uint8_t, 4>{};
        // Division and remainder undo the column-first numbering: with 3 rows, index 7 is column
        // 2, row 1.
        setupChunk(i, i / m_ulRows, i % m_ulRows, flags);
        // True unless all four flags are set. MovePlayerOnMinimap sends "active" and "visited"
        // only for cells where this is true.
        m_ChunkFlags[i] = !(flags[0] && flags[1] && flags[2] && flags[3]);
    }
    m_bMinimapSetUp = true;
    return true;
}

void GHInterfaceCode_HUD::SetupMinimap(bool force)
{
    // Without force, a finished setup is kept, so repeated calls cost nothing and leave placed
    // objects alone.
    if (m_bMinimapSetUp && !force)
        return;
    InitBaseClassWithScreenSize();
    MXWorld* world = GHGetActiveWorld();
    // Leaving here does not mark the minimap as set up, so a later call can still build it.
    if (!world)
        return;
    // The movie's objects are gone with a new grid: every owner places its object again.
    for (GHActorComponent_ShowOnMinimap* owner : m_apMinimapOwners)
        owner->OnMinimapReset();
    // Registration does not survive a reset; an owner gets back on the list through
    // AddMinimapObject.
    m_apMinimapOwners.clear();
    std::vector<MXAABB> areas;
    world->GetAreaBoxes(areas);
    std::vector<std::array<uint8_t, 4>> flags(areas.size());
    for (uint32_t k = 0; k < areas.size(); ++k)
        world->GetAreaFlags(k, flags[k].data());
    SetupMinimapFromAreas(areas, flags);
}

// Moves one player's marker and updates the cells left and entered; a null position hides the
// marker. The stored cell index is what tells a first appearance, a move and a repeat call apart.
void GHInterfaceCode_HUD::MovePlayerOnMinimap(uint32_t player, const MXVector3* position)
{
    if (player >= kSlots)
        return;
    const uint32_t old = m_aulPlayerChunk[player];
    // The player's own entry is skipped because it still holds the old cell while this is asked.
    // If players 0 and 1 stand in cell 4 and player 0 leaves, cell 4 is not turned to "visited".
    auto sharedByOther = [this, player](uint32_t chunk)
    {
        for (uint32_t other = 0; other < kSlots; ++other)
            if (other != player && m_aulPlayerChunk[other] == chunk)
                return true;
        return false;
    };
    auto updateChunk = [this](uint32_t chunk, const char* state)
    {
        const MXInterfaceValue values[2] = {UnsignedValue(chunk), StringValue(state)};
        Send(m_pMinimapMovie, "UpdateChunk", values, 2);
    };
    if (!position)
    {
        // A player who is already hidden sends nothing, so this can be called on every update.
        if (old == kNoChunk)
            return;
        const MXInterfaceValue values[2] = {UnsignedValue(player), BoolValue(false)};
        Send(m_pMinimapMovie, "ShowPlayer", values, 2);
        // The chunk the player leaves behind is reported by its own index.
        if (!sharedByOther(old) && m_ChunkFlags[old])
            updateChunk(old, "visited");
        m_aulPlayerChunk[player] = kNoChunk;
        return;
    }
    const uint32_t chunk = GetChunkIndex(position->x, position->z);
    if (old == kNoChunk)
    {
        const MXInterfaceValue values[2] = {UnsignedValue(player), BoolValue(true)};
        Send(m_pMinimapMovie, "ShowPlayer", values, 2);
    }
    else if (old != chunk && !sharedByOther(old) && m_ChunkFlags[old])
        updateChunk(old, "visited");
    bool anyInChunk = false;
    // The moving player is included here: as long as they stay in the same cell their own entry
    // matches, and "active" is not sent again.
    for (uint32_t p = 0; p < kSlots; ++p)
        anyInChunk |= m_aulPlayerChunk[p] == chunk;
    if (!anyInChunk && m_ChunkFlags[chunk])
        updateChunk(chunk, "active");
    // Stored only after both cell checks, which rely on the previous value.
    m_aulPlayerChunk[player] = chunk;
    // Marker position in the movie's units: 9000 world units right of the origin give 72, which is
    // 12 past the start of column 1 at 60.
    const uint32_t mx = TruncatedCoordinate((position->x - m_fOriginX) * 0.008f);
    // The marker is drawn from a point shifted 90 units in z, whereas the cell index above uses
    // the unshifted position.
    const uint32_t my = TruncatedCoordinate((m_fOriginZ - (position->z + 90.0f)) * 0.01f);
    const MXInterfaceValue values[3] = {UnsignedValue(player), UnsignedValue(mx), UnsignedValue(my)};
    Send(m_pMinimapMovie, "UpdatePlayerPosition", values, 3);
}

void GHInterfaceCode_HUD::UpdateMinimapPlayers()
{
    GHGameSession* session = GHGameSession::GetInstance();
    if (!session)
        return;
    for (uint32_t i = 0; i < kSlots; ++i)
    {
        // A slot with network id 0xFFFF is treated as having no player, and its marker is hidden.
        if (session->GetCoopSession().GetPlayerStatus(i).m_usNetworkId != 0xFFFF)
        {
            MXActorEntry* hero = session->GetPlayer(static_cast<int32_t>(i), true);
            auto* transform = hero ? hero->GetComponent<MXActorComponent_Object3D>() : nullptr;
            // A missing hero or transform changes nothing for that player.
            if (transform)
                MovePlayerOnMinimap(i, &transform->m_vPosition);
        }
        else
            MovePlayerOnMinimap(i, nullptr);
    }
}

// Returns false until the grid exists, because the position is measured from its origin. Objects
// use the same scale as player markers, but without the 90 unit shift in z.
bool GHInterfaceCode_HUD::CreateMapObject(int32_t id, uint32_t kind, float x, float z)
{
    if (!m_bMinimapSetUp)
        return false;
    // The longest value, -2147483648, needs 12 bytes with its terminator, so 16 are enough.
    char text[16];
    std::snprintf(text, sizeof(text), "%d", id);
    const MXInterfaceValue values[4] = {
        StringValue(text), UnsignedValue(TruncatedCoordinate((x - m_fOriginX) * 0.008f)),
        UnsignedValue(TruncatedCoordinate((m_fOriginZ - z) * 0.01f)),
        StringValue(MXEnumConverter<GHInterfaceCode_HUD::tMapObject>::Get().GetString(kind))};
    Send(m_pMinimapMovie, "CreateObject", values, 4);
    return true;
}

// The id is written as the same decimal text as in CreateMapObject, so both messages name the same
// object.
void GHInterfaceCode_HUD::RemoveMapObject(int32_t id)
{
    char text[16];
    std::snprintf(text, sizeof(text), "%d", id);
    const MXInterfaceValue value = StringValue(text);
    Send(m_pMinimapMovie, "RemoveObject", &value, 1);
}

// The owner is registered only once the object has been sent, and only once however many objects
// it adds. With a null owner the object is still created, but nobody is told to place it again
// after a reset.
bool GHInterfaceCode_HUD::AddMinimapObject(GHActorComponent_ShowOnMinimap* owner, int32_t id, uint32_t kind,
                                           float x, float z)
{
    if (!CreateMapObject(id, kind, x, z))
        return false;
    if (owner && std::find(m_apMinimapOwners.begin(), m_apMinimapOwners.end(), owner) == m_apMinimapOwners.end())
        m_apMinimapOwners.push_back(owner);
    return true;
}

// A negative id skips the movie message, yet the owner is still taken off the list. The list holds
// plain pointers that SetupMinimap calls through, so an owner must be removed before it is
// destroyed.
void GHInterfaceCode_HUD::RemoveMinimapObject(GHActorComponent_ShowOnMinimap* owner, int32_t id)
{
    if (id >= 0)
        RemoveMapObject(id);
    std::erase(m_apMinimapOwners, owner);
}

void GHInterfaceCode_HUD::SetKeyCountSuper(int32_t count)
{
    // The sign picks the mode: -1 gives "remove_key", 0 "show_empty" and 2 "add_key".
    const char* mode = count < 0 ? "remove_key" : (count > 0 ? "add_key" : "show_empty");
    MXInterfaceValue values[2] = {StringValue(mode), UnsignedValue(static_cast<uint32_t>(count))};
    Send(m_pMinimapMovie, "SetKeyCountSuper", values, 2);
}

void GHInterfaceCode_HUD::UpdateSmallKeys()
{
    GHGameSession* session = GHGameSession::GetInstance();
    // Checked before the count is remembered; otherwise a change seen without a movie would count
    // as sent and never be shown.
    if (!session || !m_pMinimapMovie)
        return;
    const int32_t keys = session->GetCoopSession().GetTreasureKeys(1);
    if (keys == m_iLastSmallKeys)
        return;
    m_iLastSmallKeys = keys;
    const MXInterfaceValue value = UnsignedValue(static_cast<uint32_t>(keys));
    Send(m_pMinimapMovie, "SetKeyCountSmall", &value, 1);
}

// ---- Prompts, story messages and the unlock pop-up ----

void GHInterfaceCode_HUD::ShowLevelEndInfo(uint32_t player, bool show)
{
    const uint32_t slot = GetHudSlotForPlayer(player);
    if (!show)
    {
        const MXInterfaceValue value = UnsignedValue(slot);
        Send(m_pInterface, "HideInfo", &value, 1);
        return;
    }
    const bool keyboard = GetKeyboardLabels(player);
    const tGHBindingTriple key = GHCommandBindingTriple(GHINPUTCOMMAND_INTERACT, keyboard);
    const MXInterfaceValue values[10] = {UnsignedValue(slot),
                                         StringValue(""),
                                         BoolValue(true),
                                         StringValue("level_end"),
                                         StringValue("str_end_level"),
                                         BoolValue(keyboard),
                                         StringValue(key.m_strFirst.c_str()),
                                         StringValue(key.m_strSecond.c_str()),
                                         BoolValue(key.m_bThird),
                                         StringValue("end_mission_icon")};
    Send(m_pInterface, "ShowBuyInfo", values, 10);
}

namespace
{
// Tells the player's hero to drop its prompt target. A missing session, an index out of range, or
// an absent hero or hero code ends it quietly.
void GHForgetHeroPrompt(uint32_t player)
{
    GHGameSession* session = GHGameSession::GetInstance();
    MXActorEntry* hero = session && player < GHGameSession::kPlayerSlots
                             ? session->GetPlayer(static_cast<int32_t>(player), true)
                             : nullptr;
    if (auto* code = hero ? hero->GetActorCode<GHActorCode_Hero>() : nullptr)
        code->ForgetPromptTarget();
}
} // namespace

void GHInterfaceCode_HUD::HideInfo(uint32_t player)
{
    const MXInterfaceValue value = UnsignedValue(GetHudSlotForPlayer(player));
    Send(m_pInterface, "HideInfo", &value, 1);
    // Takes the player index, not the HUD slot used for the message above.
    GHForgetHeroPrompt(player);
}

void GHInterfaceCode_HUD::HideNewUpgradeInfo(uint32_t player)
{
    const MXInterfaceValue value = UnsignedValue(GetHudSlotForPlayer(player));
    Send(m_pInterface, "HideNewUpgradeInfo", &value, 1);
    GHForgetHeroPrompt(player);
}

void GHInterfaceCode_HUD::PickWeapon(uint32_t player)
{
    const MXInterfaceValue value = UnsignedValue(GetHudSlotForPlayer(player));
    Send(m_pInterface, "PickWeapon", &value, 1);
}

void GHInterfaceCode_HUD::CannotAffordFeedback(uint32_t player)
{
    const MXInterfaceValue value = UnsignedValue(GetHudSlotForPlayer(player));
    Send(m_pInterface, "CannotAffordFeedback", &value, 1);
}

void GHInterfaceCode_HUD::CollectUpgrade(uint32_t player, const char* icon)
{
    const uint32_t slot = GetHudSlotForPlayer(player);
    const MXInterfaceValue value = UnsignedValue(slot);
    Send(m_pInterface, "PlayCollectAnimation", &value, 1);
    const MXInterfaceValue values[2] = {UnsignedValue(slot), StringValue(icon)};
    Send(m_pInterface, "AddUpgradeToList", values, 2);
}

// Expects a HUD slot already, unlike the neighbouring calls that convert a player index first.
void GHInterfaceCode_HUD::ShowHoldToPickProgress(uint32_t slot, float progress)
{
    const MXInterfaceValue values[2] = {UnsignedValue(slot), NumberValue(progress)};
    Send(m_pInterface, "showHoldToPickProgress", values, 2);
}

void GHInterfaceCode_HUD::EndHoldToPickProgress(uint32_t slot)
{
    const MXInterfaceValue value = UnsignedValue(slot);
    Send(m_pInterface, "endHoldToPickProgress", &value, 1);
}

void GHInterfaceCode_HUD::PlayStoryMessage(const char* text, const char* soundFile, float displaySeconds)
{
    const MXInterfaceValue values[3] = {StringValue(text), StringValue(soundFile),
                                        NumberValue(static_cast<double>(displaySeconds) * 1000.0)};
    Send(m_pStoryMovie, "PlayStoryMessage", values, 3);
}

void GHInterfaceCode_HUD::ShowUnlockPopup(const char* name, const char* icon)
{
    const MXInterfaceValue values[2] = {StringValue(name), StringValue(icon)};
    // Without a separate pop-up movie, the message goes to the main HUD movie.
    Send(m_pUnlockPopupMovie ? m_pUnlockPopupMovie : m_pInterface, "ShowUnlockPopup", values, 2);
}
