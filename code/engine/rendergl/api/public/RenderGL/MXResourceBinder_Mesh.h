// Attaches a loaded cooked mesh to the device: an immutable vertex and index buffer made from the cooked
// images (which are then released), linked into the raw mesh so draw code finds them. Binds on the main
// thread, where the GL context is.
//
// Unbinding only unlinks the raw mesh: the buffers belong to a reference-counted device mesh that a draw
// in flight still holds, and go when the cooked record and the last such draw let go of them.
#pragma once

#include "ResourceSystem/MXResourceBinder.h"

#include <functional>

class MXRenderInterface;

class MXResourceBinder_Mesh final : public MXResourceBinder
{
public:
    static constexpr int32_t kStateBound = 4;
    static constexpr int32_t kStateUnbound = 3;
    static constexpr int32_t kStateFailed = 5;

    // The interface the buffers are made with, asked at every bind; null fails the bind.
    using tInterfaceSource = std::function<MXRenderInterface*()>;
    explicit MXResourceBinder_Mesh(tInterfaceSource interfaceSource);

    // Phase 0 hands over to the main thread; the final phase binds and returns 4, or 5 when the mesh cannot
    // be bound (the buffers are still made when only the raw mesh is missing).
    int32_t BindData(MXResource* resource, int32_t phase, void* cookedObject,
                     MXReflectedDataType* cookedType) override;
    int32_t UnbindData(MXResource* resource, int32_t phase, void* cookedObject,
                       MXReflectedDataType* cookedType) override;

private:
    tInterfaceSource m_InterfaceSource;
};
