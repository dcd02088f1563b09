/*
 * Ties an MXTrailManager to a world: Init creates it and the post-component hook then drives its
 * UpdateTrails, ignoring the time step it is given.
 */
#include "worldcomponents/MXWorldComponent_TrailManager.h"

#include "Reflection/MXAttributes.h"
#include "Reflection/MXReflectionDeclaration.h"
#include "Rendering/MXTrails.h"

MX_IMPLEMENT_TYPE(MXWorldComponent_TrailManager, MXWorldCode)

MX_IMPLEMENT_REFLECTED_TYPE(MXWorldComponent_TrailManager, declaration)
{
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
}

MXWorldComponent_TrailManager::MXWorldComponent_TrailManager() = default;
MXWorldComponent_TrailManager::~MXWorldComponent_TrailManager() = default;

void MXWorldComponent_TrailManager::Init()
{
    m_pManager = std::make_unique<MXTrailManager>();
}

void MXWorldComponent_TrailManager::Update_PostActorComponents(float)
{
    // Until Init has run there is no manager, and the update does nothing.
    if (m_pManager)
        m_pManager->UpdateTrails();
}
