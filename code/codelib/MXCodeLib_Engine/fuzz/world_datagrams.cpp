// Arbitrary bytes as a world datagram from another peer (heartbeats, update batches, keyframes with build
// states and their attachment slots, snapshots): every input must decode or be dropped, never crash, leak,
// read past the bytes or stop the program.
#include "DatagramFuzzing.h"
#include "ProjectData/MXAttachmentTemplates.h"
#include "world/MXWorldNetworkMessages.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The world's table as a session ships it: the datagrams first, then the records they hold.
    static const bool s_bReady = []
    {
        datagram_fuzzing::Reflection();
        MXDeclareWorldNetworkTypes();
        datagram_fuzzing::SetTypeTable(
            {MXWorldDatagram_P2S_RequestInitialWorldState::GetReflectedDataType(),
             MXNetworkMessage_S2P_WorldDestroyed::GetReflectedDataType(),
             MXNetworkMessage_S2P_Heartbeat::GetReflectedDataType(),
             MXNetworkMessage_P2P_Heartbeat_Discovery::GetReflectedDataType(),
             MXNetworkMessage_UpdateWorldState::GetReflectedDataType(),
             MXNetworkMessage_UpdateNetworkFinished::GetReflectedDataType(),
             MXNetworkMessage_Keyframe_UpdateWorldState::GetReflectedDataType(),
             MXNetworkMessage_Keyframe_UpdateWorldStateSnapshot::GetReflectedDataType(),
             tNetworkUpdate_ActorState::GetReflectedDataType(),
             tNetworkBuild_ActorState::GetReflectedDataType(),
             tNetwork_TransformQuantized::GetReflectedDataType(),
             tNetworkUpdate_AnimationData::GetReflectedDataType(),
             tNetworkUpdate_AttachmentInfo::GetReflectedDataType(),
             MXAttachmentSlot::GetReflectedDataType()});
        return true;
    }();
    (void)s_bReady;
    datagram_fuzzing::DecodeDatagram(data, size);
    return 0;
}
