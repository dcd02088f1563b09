// What game code, interface code and the render passes ask of the renderer: pipelines, cameras, default
// textures, the cursor, render windows, display modes, texture quality, anisotropy and the rendering
// lock. The renderer process implements it; reach it through GetInstance. Main thread unless stated.
#pragma once

#include "Rendering/MXRenderInterfaceProvider.h"
#include "Rendering/MXTextureFormat.h"

#include <cstdint>
#include <vector>

class MXRenderCamera;
class MXRenderPipeline;
class MXRenderWindow;
class MXTexture;

class MXRendererInterface
{
public:
    // The renderer process's interface, or null while none lives.
    static MXRendererInterface* GetInstance();

    // A pipeline of the named template (owned by the renderer), rendered from the next frame on.
    virtual MXRenderPipeline* CreatePipeline(const char* szTemplateName) = 0;
    virtual void DestroyPipeline(MXRenderPipeline* pPipeline) = 0;
    // Owned by the caller.
    virtual MXRenderCamera* CreateCamera() = 0;
    virtual void* RendererHook3() { return nullptr; }
    virtual MXRenderCamera* FindCameraById(uint32_t ulId) = 0;
    // Main thread; appends each pipeline's bound source cameras, pipelines in creation order.
    virtual void CollectCameras(std::vector<MXRenderCamera*>& cameras) = 0;
    virtual void GetPipelines(std::vector<MXRenderPipeline*>& pipelines) = 0;
    virtual void SetMissionActive(bool bActive) = 0;
    virtual bool GetStateFlag() = 0;
    // The first pipeline window whose screen rectangle holds the point, or null.
    virtual void* FindWindowAtPoint(int32_t iX, int32_t iY) = 0;
    virtual void EnumerateDisplayModes(std::vector<MXDisplayMode>& modes) = 0;
    // Applied at the next update; a second call before it replaces the first.
    virtual void SetDisplayMode(const MXDisplayMode& mode, int32_t iWindowStyle) = 0;
    virtual void RequestDeviceReset() = 0;
    // Marks the render settings for re-application: at the next update every pipeline initialises again and
    // takes the configs now current in the registered config sets.
    virtual void ApplyRenderSettings() { RequestDeviceReset(); }
    virtual bool IsRenderWindow(void* pNativeWindow) = 0;
    virtual void ReloadTextures(const char* szExclusionFilter) = 0;
    virtual void SetTextureMipSkip(int32_t iSkip) = 0;
    virtual int32_t GetTextureMipSkip() = 0;
    // Adopted at the next update, after every job has finished.
    virtual void SetAnisotropy(int32_t iLevel) = 0;
    virtual int32_t GetAnisotropy() = 0;
    // Any thread: the size recorded at the end of the last update; the answer is whether the back buffer
    // was fullscreen then, not whether the call succeeded (it always fills the size).
    virtual bool GetBackBufferInfo(int32_t& iWidth, int32_t& iHeight) = 0;
    // One pending resize; a later request replaces it. Any thread that raises window events.
    virtual void RequestWindowResize(void* pNativeWindow, int32_t iWidth, int32_t iHeight, int32_t iFlag) = 0;
    virtual MXTexture* CreateTexture(const char* szName, uint32_t ulWidth, uint32_t ulHeight,
                                     tTextureFormat eFormat) = 0;
    virtual MXTexture* GetWhiteTexture() = 0;
    virtual MXTexture* GetBlackTexture() = 0;
    virtual MXTexture* GetNeutralNormalMap() = 0;
    virtual void SetActiveCursor(const char* szName) = 0;
    virtual void ShowActiveCursor(bool bShow) = 0;
    virtual void GetDesktopSize(uint32_t& ulWidth, uint32_t& ulHeight) = 0;
    virtual int32_t BeginRenderThreadAccess() = 0;
    virtual int32_t EndRenderThreadAccess() = 0;
    virtual void* GetRenderAPI() = 0;
    // Null without a provider.
    virtual MXRenderWindow* CreateRenderWindow(uint32_t ulWidth, uint32_t ulHeight, int32_t iWindowStyle,
                                               const char* szName, void* pExistingWindow,
                                               void* pParentWindow) = 0;
    virtual void DestroyRenderWindow(MXRenderWindow* pWindow) = 0;
    virtual void SuspendPipelines(uint32_t ulEvent, void* pArgument, uint32_t ulExtra) = 0;
    virtual void ResumePipelines(uint32_t ulEvent, void* pArgument, uint32_t ulExtra) = 0;
    virtual void CallRenderInterfaceHook49() = 0;
    // Another thread that must keep the renderer from starting a frame holds this.
    virtual void LockRendering(bool bLock) = 0;
    virtual ~MXRendererInterface() = default;
};

// What the particles process is given to find the cameras it simulates for.
class MXParticleRenderBinding
{
public:
    virtual ~MXParticleRenderBinding() = default;
    virtual void CollectCameras(std::vector<MXRenderCamera*>& cameras) = 0;
};
