// Arbitrary bytes as a world datagram from another peer (heartbeats, update batches, keyframes with build
// states and their attachment slots, snapshots): every input must decode or be dropped, never crash, leak,
// read past the bytes or stop the program.
#include "IO/MXIOStream_Memory.h"
#include "ProjectData/MXAttachmentTemplates.h"
#include "Reflection/MXNetworkTypeTable.h"
#include "Reflection/MXReflectionInterface.h"
#include "world/MXWorldNetworkMessages.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace
{
// The world's table as a session ships it: the datagrams first, then the records they hold.
void SetUpWorldDatagramTable()
{
    static const bool s_bDone = []
    {
        if (!MXReflectionInterface::GetInstance())
            MXReflectionInterface::DoOneTimeInit();
        MXDeclareWorldNetworkTypes();
        std::vector<tNetworkTypeRecord> records;
        for (MXReflectedDataType* type :
             {MXWorldDatagram_P2S_RequestInitialWorldState::GetReflectedDataType(),
              MXNetworkMessage_S2P_WorldDestroyed::GetReflectedDataType(),
              MXNetworkMessage_S2P_Heartbeat::GetReflectedDataType(),
              MXNetworkMessage_P2P_Heartbeat_Discovery::GetReflectedDataType(),
              MXNetworkMessage_UpdateWorldState::GetReflectedDataType(),
              MXNetworkMessage_UpdateNetworkFinished::GetReflectedDataType(),
              MXNetworkMessage_Keyframe_UpdateWorldState::GetReflectedDataType(),
              MXNetworkMessage_Keyframe_UpdateWorldStateSnapshot::GetReflectedDataType(),
              tNetworkUpdate_ActorState::GetReflectedDataType(), tNetworkBuild_ActorState::GetReflectedDataType(),
              tNetwork_TransformQuantized::GetReflectedDataType(),
              tNetworkUpdate_AnimationData::GetReflectedDataType(),
              tNetworkUpdate_AttachmentInfo::GetReflectedDataType(), MXAttachmentSlot::GetReflectedDataType()})
            records.emplace_back().m_pType = type;
        MXReflectionInterface::GetInstance()->SetNetworkTypeTable(records);
        return true;
    }();
    (void)s_bDone;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetUpWorldDatagramTable();
    std::vector<uint8_t> bytes(data, data + size);
    bytes.push_back(0); // the memory stream needs a buffer even for no bytes
    MXIOStream_Memory stream(bytes.data(), size);
    MXReflectedDataType* type = nullptr;
    if (void* object = MXReflectionInterface::GetInstance()->DeserializeNetwork(&stream, nullptr, nullptr, &type, true))
        type->GetObjectConstructor()->Destroy(object);
    return 0;
}
