/*
 * Drives the overlay movie that shows player names, flying numbers and enemy health bars over the
 * 3D world. World positions are projected to a 1920 by 1080 frame, and each operation packs its
 * arguments into interface values and invokes a method on the movie's root. The screen remembers
 * which names are shown and which health bars exist, so that callers can ask and all bars can be
 * removed together. GHInterfaceDynamicDisplays owns the screen, creates its movie and removes it
 * again; GetActiveScreen hands the screen out and may return null.
 */
#include "codelib/GHWorldAccess.h"
#include "interfacecode/GHInterfaceCode_DynamicDisplays.h"

#include "Foundation/MXError.h"
#include "Geometry/MXVector3.h"
#include "Interface/MXInterfaceProcess.h"
#include "Reflection/MXReflectedClassType.h"
#include "Rendering/MXRenderCamera.h"
#include "Rendering/MXRendererInterface.h"
#include "gamestates/GHGameStateConventions.h"

#include <algorithm>
#include <cmath>
#include <vector>

void MXEnumDeclaration<tPlayerHUDColor>::Declare(MXEnumConverterBase& table)
{
    table.AddString(PLAYERHUDCOLOR_BLUE, "blue");
    table.AddString(PLAYERHUDCOLOR_RED, "red");
    table.AddString(PLAYERHUDCOLOR_GREEN, "green");
    table.AddString(PLAYERHUDCOLOR_YELLOW, "yellow");
}

MX_IMPLEMENT_REFLECTED_CLASS_TYPE(GHInterfaceCode_DynamicDisplays, "GHInterfaceCode")
GH_IMPLEMENT_REFLECTED_TYPE(GHInterfaceCode_DynamicDisplays, declaration)
{
    (void)declaration;
    (void)MXEnumConverter<tPlayerHUDColor>::Get();
}

namespace
{
// A projected coordinate as the movie takes it: whole pixels inside the frame.
uint32_t FrameCoordinate(float value, float size)
{
    // Written as a negated comparison so that NaN ends up at 0 along with zero and negative
    // values. Converting any of those but zero to an unsigned number would not be defined.
    if (!(value > 0.0f))
        return 0;
    // The upper limit is the size itself: with a width of 1920, a value of 960.7 gives 960 and
    // 2304 gives 1920.
    return static_cast<uint32_t>(std::min(value, size));
}
} // namespace

GHInterfaceCode_DynamicDisplays::GHInterfaceCode_DynamicDisplays()
    : GHInterfaceCode_MovieScreen({"buttonPushed"})
{
}

// When no movie can be created, the screen keeps the interface it had. The operations that test
// m_pInterface then do nothing if there was none.
void GHInterfaceCode_DynamicDisplays::CreateMovie()
{
    MXInterfaceSystem* system = MXInterfaceProcess::GetInstance();
    MXInterface* movie = system ? system->CreateInterface(kMovieName, 0, 1, nullptr, 0) : nullptr;
    if (movie)
        SetInterface(movie);
}

// On failure x and y are left untouched, so a caller must test the result or set them beforehand.
bool GHInterfaceCode_DynamicDisplays::ProjectToHud(const MXVector3& position, uint32_t& x, uint32_t& y)
{
    MXVector2 screen;
    float aspect = 0.0f;
    if (!GHProjectToScreen(position, screen, aspect))
        return false;
    // The projection yields fractions of the screen, so 0.5 becomes 960 across and 540 down.
    x = FrameCoordinate(screen.x * 1920.0f, 1920.0f);
    y = FrameCoordinate(screen.y * 1080.0f, 1080.0f);
    return true;
}

void GHInterfaceCode_DynamicDisplays::ShowPlayerName(uint32_t slot, bool shown)
{
    if (!m_pInterface || slot >= kSlots)
        return;
    // Recorded only when there is a movie and the slot is in range. The HUD reads this through
    // IsNameShown to choose between moving a name and creating it.
    m_abNameShown[slot] = shown;
    const MXInterfaceValue values[2] = {UnsignedValue(slot), BoolValue(shown)};
    InvokeOnRoot("ShowPlayerName", values, 2);
}

void GHInterfaceCode_DynamicDisplays::SetPlayerName(uint32_t slot, const std::u16string& name, uint32_t x,
                                                    uint32_t y, uint32_t colour)
{
    MXInterfaceValue values[5] = {UnsignedValue(slot),
                                  {},
                                  UnsignedValue(x),
                                  UnsignedValue(y),
                                  StringValue(MXEnumConverter<tPlayerHUDColor>::Get().GetString(colour))};
    // The name is UTF-16 and needs the wide kind set by hand, which is why its entry is left empty
    // in the list above.
    values[1].m_ulKind = MXInterfaceValue::KIND_WSTRING;
    values[1].m_wstrValue = name;
    InvokeOnRoot("SetPlayerName", values, 5);
}

void GHInterfaceCode_DynamicDisplays::UpdatePlayerNamePosition(uint32_t slot, uint32_t x, uint32_t y)
{
    const MXInterfaceValue values[3] = {UnsignedValue(slot), UnsignedValue(x), UnsignedValue(y)};
    InvokeOnRoot("UpdatePlayerNamePosition", values, 3);
}

void GHInterfaceCode_DynamicDisplays::AddFlyingText(const char* text, const char* colour,
                                                    const MXVector3& position, float scale, uint32_t last)
{
    if (!m_pInterface)
        return;
    uint32_t x = 0, y = 0;
    // If the projection fails, the position's own x and y are sent instead, cut to whole numbers.
    // The limit of 4.0e9 keeps them inside 32 bits, and negative values become 0.
    if (!ProjectToHud(position, x, y))
    {
        x = FrameCoordinate(position.x, 4.0e9f);
        y = FrameCoordinate(position.y, 4.0e9f);
    }
    const MXInterfaceValue values[7] = {StringValue(text),  StringValue(colour), UnsignedValue(x),
                                        UnsignedValue(y),   NumberValue(scale),  UnsignedValue(5),
                                        UnsignedValue(last)};
    InvokeOnRoot("addFlyingText", values, 7);
}

void GHInterfaceCode_DynamicDisplays::CreateEnemyHealthBar(const std::string& id, uint32_t x, uint32_t y,
                                                           float scale, const char* barClass,
                                                           uint32_t maximum, const std::string& name)
{
    if (!m_pInterface)
        return;
    // The list does not check for duplicates, and RemoveEnemyHealthBar erases one entry per call.
    // Creations and removals of an id therefore have to pair up.
    m_astrEnemyHealthBars.push_back(id);
    const MXInterfaceValue values[8] = {
        StringValue(id.c_str()), UnsignedValue(x),       UnsignedValue(y), NumberValue(scale),
        StringValue(barClass),   UnsignedValue(maximum), UnsignedValue(0), StringValue(name.c_str())};
    InvokeOnRoot("createEnemyHealthBar", values, 8);
}

void GHInterfaceCode_DynamicDisplays::UpdateEnemyHealthBarPosition(const std::string& id, uint32_t x,
                                                                   uint32_t y, float scale)
{
    const MXInterfaceValue values[4] = {StringValue(id.c_str()), UnsignedValue(x), UnsignedValue(y),
                                        NumberValue(scale)};
    InvokeOnRoot("updateEnemyHealthBarPosition", values, 4);
}

void GHInterfaceCode_DynamicDisplays::UpdateEnemyHealthBarValue(const std::string& id, uint32_t value)
{
    const MXInterfaceValue values[2] = {StringValue(id.c_str()), UnsignedValue(value)};
    InvokeOnRoot("updateEnemyHealthBarValue", values, 2);
}

// The movie is told to remove the bar even if the id is not in the list. An unknown id changes
// nothing on this side.
void GHInterfaceCode_DynamicDisplays::RemoveEnemyHealthBar(const std::string& id)
{
    auto found = std::find(m_astrEnemyHealthBars.begin(), m_astrEnemyHealthBars.end(), id);
    if (found != m_astrEnemyHealthBars.end())
        m_astrEnemyHealthBars.erase(found);
    const MXInterfaceValue value = StringValue(id.c_str());
    InvokeOnRoot("removeEnemyHealthBar", &value, 1);
}

void GHInterfaceCode_DynamicDisplays::RemoveAllEnemyHealthBars()
{
    // Sends the removals directly, because calling RemoveEnemyHealthBar would erase entries from
    // the list while this loop walks over it.
    for (const std::string& id : m_astrEnemyHealthBars)
    {
        const MXInterfaceValue value = StringValue(id.c_str());
        InvokeOnRoot("removeEnemyHealthBar", &value, 1);
    }
    m_astrEnemyHealthBars.clear();
}

GHInterfaceDynamicDisplays::GHInterfaceDynamicDisplays()
{
    // The manager has to exist before it can be asked to create interface code.
    GHInterfaceManager::EnsureInstance();
    GHInterfaceCode* code = GHInterfaceManager::CreateInterfaceCode("interface_dynamicdisplays");
    m_pScreen =
        MXRefPtr<GHInterfaceCode_DynamicDisplays>(dynamic_cast<GHInterfaceCode_DynamicDisplays*>(code));
    if (code && !m_pScreen)
    {
        MXWarning("interface_dynamicdisplays holds no dynamic-displays code");
        // The object is not of the expected type, so nothing will keep it. Taking a reference and
        // letting it go at the end of the block releases it.
        MXRefPtr<GHInterfaceCode> drop(code);
    }
    if (m_pScreen)
        m_pScreen->CreateMovie();
}

GHInterfaceDynamicDisplays::~GHInterfaceDynamicDisplays()
{
    // The movie is removed while the screen can still name it, and only then forgotten.
    // ForgetMovie runs even if the interface system is already gone, so that no pointer to the
    // movie remains.
    if (m_pScreen && m_pScreen->GetInterface())
    {
        if (MXInterfaceSystem* system = MXInterfaceProcess::GetInstance())
            system->RemoveInterface(m_pScreen->GetInterface());
        m_pScreen->ForgetMovie();
    }
    m_pScreen = nullptr;
}

// Null when there is no manager or when it could not create its screen, so callers have to test
// the result.
GHInterfaceCode_DynamicDisplays* GHInterfaceDynamicDisplays::GetActiveScreen()
{
    GHInterfaceDynamicDisplays* manager = GetInstance();
    return manager ? manager->GetScreen() : nullptr;
}
