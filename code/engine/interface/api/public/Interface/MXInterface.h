// One playing movie as game code sees it, and the receiver screens implement for calls out of movies.
// Main thread only; calls out arrive synchronously inside the movie's advance, input or an invocation.
#pragma once

#include "Foundation/MXRefCounter.h"
#include "Interface/MXInterfaceValue.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class MXInputState;
class MXMovie;
class MXMovieDisplayHandle;
class MXInterfaceSystem;
class MXPlatform_Controller;

// Whose input the movies read: the input process's active controller unless a test sets a source.
using MXInterfaceActiveControllerSource = MXPlatform_Controller* (*)();
void MXSetInterfaceActiveControllerSource(MXInterfaceActiveControllerSource source);

class MXInterfaceCallback
{
public:
    virtual ~MXInterfaceCallback() = default;
    virtual void OnCallback(const char* method, const MXInterfaceValue* values, uint32_t count) = 0;
    virtual void ReceiveCallback(const char* command, const char* argument) = 0;
};

class MXInterface : public MXRefCounter
{
public:
    ~MXInterface() override = default;
    virtual void RemoveFromInterfaceSystem() = 0;
    virtual void RegisterCallback(const char* name, MXInterfaceCallback* receiver) = 0;
    virtual void UnregisterCallback(const char* name) = 0;
    virtual void DispatchFSCommand(const char* command, const char* argument) = 0;
    virtual void InterfaceHook5() {}
    virtual bool HandleInput(MXInputState* state) = 0;
    virtual bool InvokeWithArguments(const char* method, const std::vector<std::string>& arguments) = 0;
    // False (with a warning) when the movie has no such method or it fails.
    virtual bool Invoke(const char* method, const char* argument) = 0;
    virtual void SetBackgroundAlpha(float alpha) = 0;
    // tInputKey value to the runtime's key code (Windows virtual-key numbers); 0 when unmapped.
    virtual uint32_t TranslateKey(int32_t key) = 0;
    virtual MXInterfaceUIElement* GetRootElement() = 0;
};

class MXMovieInstance final : public MXInterface
{
public:
    static constexpr float kStickPressThreshold = 0.8f;
    static constexpr float kRepeatDelay = 0.6f;
    static constexpr float kRepeatInterval = 0.1f;

    MXMovieInstance(MXInterfaceSystem* system, const char* name, bool catchUp, std::unique_ptr<MXMovie> movie,
                    uint32_t drawOrder, int32_t layer, bool confirmCancelSwapped = false);
    // Fatal while the movie is still held: the interface system releases it first.
    ~MXMovieInstance() override;

    void RemoveFromInterfaceSystem() override;
    void RegisterCallback(const char* name, MXInterfaceCallback* receiver) override;
    void UnregisterCallback(const char* name) override;
    void DispatchFSCommand(const char* command, const char* argument) override;
    bool HandleInput(MXInputState* state) override;
    bool InvokeWithArguments(const char* method, const std::vector<std::string>& arguments) override;
    bool Invoke(const char* method, const char* argument) override;
    void SetBackgroundAlpha(float alpha) override;
    uint32_t TranslateKey(int32_t key) override;
    MXInterfaceUIElement* GetRootElement() override;
    virtual void DispatchCall(const char* name, const MXInterfaceValue* values, uint32_t count);
    virtual void AfterAdvance() {}

    // Adapts the viewport to the output (width, height; 0 keeps the old one) and advances.
    void Update(float step, int32_t outputWidth, int32_t outputHeight);
    // The input step's delta; the simulation delta unless a test sets one.
    void SetInputDelta(float delta) { m_fInputDelta = delta; }
    // Releases the movie and everything over it (the interface system's deferred release).
    void ReleaseMovie();
    MXMovie* GetMovieInstance() const;
    MXMovie* FindMovie() const { return m_pMovie.get(); }
    MXMovieDisplayHandle* GetDisplayHandle() const { return m_pDisplayHandle; }
    uint32_t GetDrawOrder() const { return m_ulDrawOrder; }
    int32_t GetLayer() const { return m_iLayer; }
    const std::string& GetName() const { return m_strName; }

private:
    void KeyEvent(uint32_t code, bool down);
    // A key or button's state this frame (0 pressed, 1 held, 2 released) as key events with repeat.
    void HeldKey(uint32_t inputState, float& timer, uint32_t code, bool repeats);
    void Stick(float value, float& previous, float& timer, uint32_t positive, uint32_t negative);

    MXInterfaceSystem* m_pSystem;
    uint8_t m_bViewportSet = 0;
    std::unique_ptr<MXMovie> m_pMovie;
    MXMovieDisplayHandle* m_pDisplayHandle = nullptr;
    std::map<std::string, std::vector<MXInterfaceCallback*>> m_Callbacks;
    std::vector<std::pair<int32_t, uint32_t>> m_aPadMap; // button, key code
    float m_afPadTimers[32] = {};
    float m_afAxisTimers[4] = {};
    float m_afAxisValues[4] = {};
    float m_afKeyTimers[161] = {};
    uint32_t m_ulDrawOrder;
    int32_t m_iLayer;
    MXRefPtr<MXMovieInterfaceUIElement> m_pRootElement;
    std::string m_strName;
    uint8_t m_bCatchUp;
    float m_fInputDelta = -1.0f;
};
