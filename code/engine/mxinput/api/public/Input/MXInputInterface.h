// What game code asks of the input process: the active controller and its kind, rumble, key names and
// virtual keys, the cursor offset, translators and the neutral state used while input is suppressed.
// Main thread, except GetCursorOffset (any thread).
#pragma once

#include "Foundation/MXEnumConverter.h"

#include <cstdint>
#include <string>

class MXInputState;
class MXInputTranslator;
class MXPlatform_Controller;
class MXProjectData_Core_Raw_InputTranslator;

class MXInputInterface
{
public:
    virtual void SpawnInputJob() = 0;
    // The translator keeps pointers to both; its owner destroys it before either.
    virtual MXInputTranslator* CreateInputTranslator(MXProjectData_Core_Raw_InputTranslator* config,
                                                     const MXEnumConverterBase* commandEnum) = 0;
    // Fatal when no configuration of that name is loaded.
    virtual MXInputTranslator* CreateInputTranslator(const char* configName, void* unused,
                                                     const MXEnumConverterBase* commandEnum) = 0;
    virtual void RemoveInputTranslator(MXInputTranslator* translator) = 0;
    virtual void SetVibration(float small, float big, MXPlatform_Controller* controller) = 0;
    virtual void SetExclusiveController(MXPlatform_Controller* controller) = 0;
    virtual void SetActiveController(MXPlatform_Controller* controller) = 0;
    virtual MXPlatform_Controller* GetExclusiveController() = 0;
    virtual MXPlatform_Controller* UpdateActiveController() = 0;
    virtual void WaitForInputJob() = 0;
    virtual MXInputState* GetInputState() = 0;
    virtual MXInputState* GetNeutralInputState() = 0;
    // 0 none, 1 keyboard and mouse, 2 gamepad.
    virtual int32_t GetActiveDeviceKind() = 0;
    virtual void SetInputSuppressed(bool suppressed) = 0;
    virtual void ResetTranslators() = 0;
    // Windows virtual-key number of a key on a US layout; -1 for none and for any value out of range.
    virtual int32_t GetVirtualKey(int32_t key) = 0;
    // A "str_" name id, or the one character the keyboard layout puts on the key; "" out of range.
    virtual const std::string& GetKeyName(int32_t key, std::string& out) = 0;
    virtual void SetCursorOffset(int32_t x, int32_t y) = 0;
    virtual void GetCursorOffset(int32_t& x, int32_t& y) = 0;
    virtual void OnDevicesChanged() = 0;
    virtual ~MXInputInterface() = default;
};
