/*
 * Turns one hero's controller state into the move, aim and fire fields, then passes the same input
 * to the animation graph. HandleInput picks the controller first, then runs a ladder of early
 * exits (death, level start, hit freeze, interact, input lock) that decides how much of the
 * frame's input counts. Past them it builds a direction from sticks or digital commands, lets the
 * aim stick or mouse override the aim, and tests for a drop through the floor. Command lookups go
 * through the two free functions here, which treat a missing controller or translator as idle.
 */
#include "actorcode/GHActorCode_Hero.h"

#include "Input/MXInputProcess.h"
#include "Input/MXInputState.h"
#include "Input/MXInputTranslator.h"
#include "Platform/MXPlatformController.h"
#include "Platform/MXPlatformUser.h"
#include "Rendering/MXRenderCamera.h"
#include "Rendering/MXRendererInterface.h"
#include "actor/MXActorEntry.h"
#include "actorcomponents/GHActorComponent_ProjectileShooter.h"
#include "actorcomponents/MXActorComponent_AnimationGraph.h"
#include "actorcomponents/MXActorComponent_ControllerVibration.h"
#include "actorcomponents/MXActorComponent_Motion.h"
#include "codelib/GHInputCommand.h"
#include "codelib/GHWorldAccess.h"
#include "gamestates/GHGameStates.h"
#include "gamestates/MXGameStateManager.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "process/MXGameLogicInterface.h"
#include "projectdata/GHProjectData_GlobalConfig.h"
#include "session/GHGameSession.h"

#include <cmath>
#include <vector>

namespace
{
bool GHIsDown(int32_t state)
{
    return state == COMMANDSTATE_HELD || state == COMMANDSTATE_PRESSED;
}

// The first command's value when not 0, else the second's, each given its command's sign (`sign` is the
// first's): left and down are never positive, right and up never negative.
float GHAxis(const MXPlatform_Controller* controller, int32_t first, float sign, int32_t second)
{
    // With sign -1 for left, a left value of 0.7 gives -0.7, and left 0 with right 0.4 gives 0.4.
    // An idle pair may yield -0.0, which still equals 0.0f in the callers' tests.
    const float value = GHGetCommandValue(controller, first);
    if (value != 0.0f)
        return sign * std::fabs(value);
    return -sign * std::fabs(GHGetCommandValue(controller, second));
}

// The controller this frame: a local co-op slot or a host plays the slot's own; a lone player or a client
// the one that last gave input.
MXPlatform_Controller* GHChooseController(uint32_t slot, MXPlatform_Controller* current)
{
    GHGameSession* session = GHGameSession::GetInstance();
    if (!session)
        return current;
    GHCoopSession& coop = session->GetCoopSession();
    const bool localCoop =
        session->GetPlatformPlayer(1) || session->GetPlatformPlayer(2) || session->GetPlatformPlayer(3);
    if ((coop.GetNetworkSession() || localCoop) && coop.IsHost())
    {
        // The bounds check keeps a slot outside the player table from reaching the lookup; it
        // takes the same null path as an empty slot.
        MXPlatform_Player* player =
            slot < GHGameSession::kPlayerSlots ? session->GetPlatformPlayer(slot) : nullptr;
        if (!player)
        {
            MXWarning("No player found for the hero's slot %u", slot);
            return nullptr;
        }
        return player->GetActiveController();
    }
    MXInputProcess* input = MXInputProcess::GetInstance();
    MXPlatform_Controller* active = input ? input->UpdateActiveController() : nullptr;
    // Player 0 is used whatever the hero's slot, since on this path one local player drives the
    // hero.
    MXPlatform_Player* player = session->GetPlatformPlayer(0);
    if (!player)
        return active ? active : current;
    MXPlatform_Controller* own = player->GetActiveController();
    if (!active)
        return own ? own : current;
    // The player's controller follows the device in use: the old one is taken off before the new
    // one is added.
    if (active != own)
    {
        if (own)
            player->RemoveController(own);
        player->AddController(active);
    }
    return active;
}
} // namespace

int32_t GHGetCommandState(const MXPlatform_Controller* controller, int32_t command)
{
    MXInputTranslator* translator = controller ? GHTranslatorFor(controller) : nullptr;
    return translator ? translator->GetCommandState(controller, static_cast<uint32_t>(command))
                      : COMMANDSTATE_UP;
}

float GHGetCommandValue(const MXPlatform_Controller* controller, int32_t command)
{
    MXInputTranslator* translator = controller ? GHTranslatorFor(controller) : nullptr;
    return translator ? translator->GetAnalogControlByCommand(controller, static_cast<uint32_t>(command))
                      : 0.0f;
}

// Returns false without a controller or input and when dead, true when a lock or an interact uses
// up the frame, and otherwise the graph's answer. The graph therefore gets no input on any early
// exit.
bool GHActorCode_Hero::HandleInput(MXInputState* input)
{
    m_pController = GHChooseController(m_ulPlayerIndex, m_pController);
    if (!m_pController || !input)
        return false;
    MXPlatform_Controller* const controller = m_pController;
    if (m_pVibration && m_pVibration->GetController() != controller)
        m_pVibration->SetController(controller);
    m_bMouseAimMode = controller->GetDeviceKind() == MX_CONTROLLER_KIND_KEYBOARD_MOUSE;
    // Checked ahead of death and the locks, so the pause menu still opens in those states. The
    // frame carries on afterwards.
    if (GHGetCommandState(controller, GHINPUTCOMMAND_BACK) == COMMANDSTATE_PRESSED)
        if (MXGameLogicInterface* logic = MXGameLogicInterface::GetInstance())
            if (MXGameStateManager* states = logic->GetGameStateManager())
            {
                if (auto* play = dynamic_cast<GHGameStateGame_PlayMission*>(states->GetTopState()))
                    play->OpenPauseMenu(m_ulPlayerIndex);
                else if (auto* hub = dynamic_cast<GHGameStateInterface_HQ*>(states->GetTopState()))
                    hub->OpenPauseMenu(m_ulPlayerIndex);
            }
    if (m_bIsDead)
    {
        m_bShootHeld = false;
        return false;
    }
    // Hidden in the drop pod until the level entry lets go.
    if (m_bLevelStartLock)
    {
        m_bShootHeld = false;
        m_vMoveInput = MXVector2(0.0f, 0.0f);
        return true;
    }
    if (input->GetButtonState(controller, BUTTON_A) == INPUTSTATE_PRESSED)
        SetMouseAimMode(false);
    // Read before the freeze check so the trigger stays current during a hit freeze, while move
    // and aim keep their last values.
    m_bShootHeld = GHIsDown(GHGetCommandState(controller, GHINPUTCOMMAND_SHOOT));
    if (m_fHitFreezeTimer > 0.0f)
        return true;
    // Interact takes the frame: its press and its release move and aim nothing.
    const int32_t interact = GHGetCommandState(controller, GHINPUTCOMMAND_INTERACT);
    // Only the press and release edges return early; while the command is held, neither branch
    // matches and the hero can move and aim.
    if (interact == COMMANDSTATE_PRESSED)
    {
        ActivateInterfaces();
        StartPickupBid();
        return true;
    }
    if (interact == COMMANDSTATE_RELEASED)
    {
        // A negative countdown skips the cancel; zero still counts as a running bid.
        if (m_fPickupHoldCountdown >= 0.0f)
            CancelPickupBid();
        return true;
    }
    if (m_fInputLockTimer != 0.0f)
    {
        // A held trigger would otherwise keep the muzzle effects burning through the lock.
        m_vMoveInput = MXVector2(0.0f, 0.0f);
        ReleaseFireEffects();
        return true;
    }

    const float x = GHAxis(controller, GHINPUTCOMMAND_MOVELEFT, -1.0f, GHINPUTCOMMAND_MOVERIGHT);
    const float y = GHAxis(controller, GHINPUTCOMMAND_MOVEUP, 1.0f, GHINPUTCOMMAND_MOVEDOWN);
    const float aimX = GHAxis(controller, GHINPUTCOMMAND_AIMLEFT, -1.0f, GHINPUTCOMMAND_AIMRIGHT);
    const float aimY = GHAxis(controller, GHINPUTCOMMAND_AIMUP, 1.0f, GHINPUTCOMMAND_AIMDOWN);
    // Stick movement wins over mouse buttons in the same frame. With neither, the mode stays as it
    // was.
    if (x != 0.0f || y != 0.0f || aimX != 0.0f || aimY != 0.0f)
        SetMouseAimMode(false);
    else if (input->GetButtonState(controller, BUTTON_LMB) != INPUTSTATE_UP ||
             input->GetButtonState(controller, BUTTON_RMB) != INPUTSTATE_UP ||
             input->GetButtonState(controller, BUTTON_WHEEL) != INPUTSTATE_UP)
        SetMouseAimMode(true);
    // Must be copied before the next line overwrites it, or the change between frames is lost.
    m_bPrevAimStickActive = m_bAimStickActive;
    m_bAimStickActive = aimX != 0.0f || aimY != 0.0f;
    m_vMoveInput = MXVector2(x, y);
    m_vRawStickMove = MXVector2(x, y);

    // Sticks steer the direction only past half way; the digital commands decide when no stick moved.
    MXVector2 d(0.0f, 0.0f);
    m_bDownHeld = false;
    // The comparison is strict and each axis stands alone: (0.8, 0.3) gives (1, 0), and (0.8, 0.6)
    // gives (1, 1), which is not normalized.
    if (y > 0.5f)
        d.y = 1.0f;
    else if (y < -0.5f)
    {
        d.y = -1.0f;
        m_bDownHeld = true;
    }
    if (x > 0.5f)
        d.x = 1.0f;
    else if (x < -0.5f)
        d.x = -1.0f;
    const int32_t down = GHGetCommandState(controller, GHINPUTCOMMAND_MOVEDOWN);
    // Of the digital commands only down reaches the raw stick, so the drop test below sees
    // straight down. It needs HELD, so a down first pressed together with jump does not count.
    if (m_vRawStickMove.x == 0.0f && m_vRawStickMove.y == 0.0f && down == COMMANDSTATE_HELD)
        m_vRawStickMove.y = -1.0f;
    // When opposites are down together, right overwrites left and up wins over down.
    if (x == 0.0f && y == 0.0f)
    {
        // Left and right act from the frame after the press, up and down on the press itself.
        if (GHGetCommandState(controller, GHINPUTCOMMAND_MOVELEFT) == COMMANDSTATE_HELD)
        {
            d.x = -1.0f;
            m_vMoveInput.x = -1.0f;
        }
        if (GHGetCommandState(controller, GHINPUTCOMMAND_MOVERIGHT) == COMMANDSTATE_HELD)
        {
            d.x = 1.0f;
            m_vMoveInput.x = 1.0f;
        }
        if (GHIsDown(GHGetCommandState(controller, GHINPUTCOMMAND_MOVEUP)))
        {
            d.y = 1.0f;
            m_vMoveInput.y = 1.0f;
        }
        else if (GHIsDown(down))
        {
            d.y = -1.0f;
            m_bDownHeld = true;
            m_vMoveInput.y = -1.0f;
        }
    }
    // Also reached by a weak tilt: x = -0.3 while facing right gives (1, 0) here, yet m_vMoveInput
    // keeps -0.3.
    if (d.x == 0.0f && d.y == 0.0f)
        d = MXVector2(m_bFacingRight ? 1.0f : -1.0f, 0.0f);
    m_vMoveDirection = d;
    // Aim follows movement unless the aim stick or the mouse replaces it below.
    m_vAimDirection = d;

    if (!m_bMouseAimMode)
    {
        if (aimX != 0.0f || aimY != 0.0f)
            m_vAimDirection = MXVector2(aimX, aimY);
        // Maps -1..1 to 0..1 with y flipped, as screen y grows downward: aim (1, 0) becomes (1,
        // 0.5) and aim (0, 1) becomes (0.5, 0).
        m_vAimScreenPoint = MXVector2((m_vAimDirection.x + 1.0f) * 0.5f, (1.0f - m_vAimDirection.y) * 0.5f);
    }
    else
    {
        // Without a shooter or a camera nothing is aimed.
        MXVector3 reference;
        MXVector2 screen(0.5f, 0.5f);
        float aspect = 1.7777778f;
        // The reference must be filled before it is projected. If either call fails, the aim stays
        // the move direction. The two mouse values are used as a cursor position in the same units
        // as `screen`.
        if (GetMouseAimReference(reference) && GHProjectToScreen(reference, screen, aspect))
            ReadMouseAim(MXVector2(input->GetAnalogValue(controller, ANALOGCONTROL_REL_MOUSE_X),
                                   input->GetAnalogValue(controller, ANALOGCONTROL_REL_MOUSE_Y)),
                         screen, aspect);
    }
    // Roots the hero after a shot only on the ground; in the air steering continues. Aim and move
    // direction are already set and stay.
    if (m_fShotPauseTimer > 0.0f && m_pMotionComponent && m_pMotionComponent->m_bOnGround)
        m_vMoveInput = MXVector2(0.0f, 0.0f);

    if (GHGetCommandState(controller, GHINPUTCOMMAND_JUMP) == COMMANDSTATE_PRESSED ||
        GHGetCommandState(controller, GHINPUTCOMMAND_DOWNTHROUGH) == COMMANDSTATE_PRESSED)
    {
        if (m_bMouseAimMode)
            TryDropThrough();
        else
        {
            MXVector2 stick = m_vRawStickMove;
            stick.Normalize();
            // Negating y puts straight down at +90 degrees: (0, -1) gives atan2(1, 0).
            const float angle = std::atan2(-stick.y, stick.x) * 57.29578f;
            const GHProjectData_GlobalConfig* config = GHProjectData_GlobalConfig::GetGlobalConfig();
            // Half the full cone width. The fallback of 45 accepts 67.5 to 112.5 degrees: stick
            // (0.3, -0.9) is about 71.6 and drops, (0.5, -0.9) is about 60.9 and does not.
            const float half =
                (config && config->m_pPlayer ? config->m_pPlayer->m_fDropDownAngle : 45.0f) * 0.5f;
            if (angle >= 90.0f - half && angle <= 90.0f + half)
                TryDropThrough();
        }
    }
    return m_pGraphComponent ? m_pGraphComponent->HandleInput(input) : false;
}

// On false, `point` is left untouched. A null shoot component also ends there, as the cast then
// yields null.
bool GHActorCode_Hero::GetMouseAimReference(MXVector3& point) const
{
    const auto* shooter = dynamic_cast<const GHActorComponent_ProjectileShooter*>(m_pShootComponent);
    if (!shooter)
        return false;
    MXVector3 hand;
    shooter->GetHandPosition(hand);
    // Level with the hand (a little above it), so a cursor beside the weapon aims straight ahead.
    const MXVector3 hero = m_pActorEntry ? m_pActorEntry->m_vPosition : MXVector3(0.0f, 0.0f, 0.0f);
    point = MXVector3(hero.x, hero.y, hand.z + 10.0f);
    return true;
}

// Keeps the last mouse aim until the cursor has once left its first sampled position, so a resting
// mouse does not turn the hero. m_bCursorMoved is never cleared here.
void GHActorCode_Hero::ReadMouseAim(const MXVector2& cursor, const MXVector2& screen, float aspect)
{
    m_vAimScreenPoint = cursor;
    if (m_bMouseFirstSample)
    {
        m_vFirstCursor = cursor;
        m_bMouseFirstSample = false;
    }
    else if (!m_bCursorMoved && (cursor.x != m_vFirstCursor.x || cursor.y != m_vFirstCursor.y))
        m_bCursorMoved = true;
    m_vLastCursor = cursor;
    // Replaces the move direction set by HandleInput, so a cursor too close to the reference holds
    // the previous aim.
    m_vAimDirection = m_vLastMouseAim;
    const float dx = cursor.x - screen.x;
    const float dy = cursor.y - screen.y;
    // The distance is in screen fractions, before the aspect correction. The minimum also keeps a
    // zero vector out of Normalize.
    if (m_bCursorMoved && std::sqrt(dx * dx + dy * dy) >= 0.01f)
    {
        // Scaling x by the aspect makes both axes equal lengths on screen, and y is flipped to
        // point up. With offset (0.1, -0.1) and aspect 1.7777778 this is (0.178, 0.1), normalized
        // to about (0.87, 0.49).
        MXVector2 aim(dx * aspect, -dy);
        aim.Normalize();
        m_vAimDirection = aim;
        m_vLastMouseAim = aim;
    }
}
