// The listener type of actor triggers. It sits this low because engine services below the actor layer
// (the anim graphs and their state code) listen to triggers too.
#pragma once

class MXReflectedDataType;

class MXActorReactionHandler
{
public:
    virtual ~MXActorReactionHandler() = default;
    // The payload object and its reflected type; listeners tell events apart by the type.
    virtual void HandleTrigger(void*, MXReflectedDataType*) {}
};
