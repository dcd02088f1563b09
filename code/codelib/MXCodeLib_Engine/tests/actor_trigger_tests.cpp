// Actor triggers: the trigger component makes one trigger per class, and firing delivers the payload
// synchronously to the listeners, safely when they change the list while it runs.
#include "Reflection/MXReflectionDeclaration.h"
#include "TestLog.h"
#include "WorldTestSupport.h"
#include "actortrigger/MXActorTrigger.h"

#include <gmock/gmock.h>

#include <functional>

using testing::ElementsAre;

namespace
{
struct tTestPayload
{
    MX_DECLARE_REFLECTED_TYPE(tTestPayload)
    int32_t m_iValue = 0;
};

class MXTestTrigger : public MXActorTrigger
{
    MX_DECLARE_ACTOR_TYPE(MXTestTrigger)
    MXReflectedDataType* GetPayloadType() const override { return tTestPayload::GetReflectedDataType(); }
};

class MXOtherTestTrigger : public MXActorTrigger
{
    MX_DECLARE_ACTOR_TYPE(MXOtherTestTrigger)
    MXReflectedDataType* GetPayloadType() const override { return tTestPayload::GetReflectedDataType(); }
};

// Records "<name>:<value>" and then runs its action.
class tHandler final : public MXActorReactionHandler
{
public:
    tHandler(std::string name, std::vector<std::string>& log) : m_strName(std::move(name)), m_Log(log) {}
    void HandleTrigger(void* payload, MXReflectedDataType* type) override
    {
        EXPECT_EQ(type, tTestPayload::GetReflectedDataType());
        m_Log.push_back(m_strName + ":" + std::to_string(static_cast<tTestPayload*>(payload)->m_iValue));
        if (m_Action)
            m_Action();
    }
    std::string m_strName;
    std::vector<std::string>& m_Log;
    std::function<void()> m_Action;
};
} // namespace

MX_IMPLEMENT_REFLECTED_TYPE(tTestPayload, declaration)
{
    MX_MEMBER(declaration, m_iValue);
}

MX_IMPLEMENT_ACTOR_TRIGGER(MXTestTrigger)
MX_IMPLEMENT_REFLECTED_TYPE(MXTestTrigger, declaration)
{
    (void)declaration;
}

MX_IMPLEMENT_ACTOR_TRIGGER(MXOtherTestTrigger)
MX_IMPLEMENT_REFLECTED_TYPE(MXOtherTestTrigger, declaration)
{
    (void)declaration;
}

class ActorTriggerTest : public GameLogicTest
{
protected:
    void SetUp() override
    {
        GameLogicTest::SetUp();
        m_pComponent = new MXActorComponent_Trigger;
        m_Actor.AddComponent(m_pComponent);
        m_pComponent->Init(nullptr, nullptr, nullptr, nullptr);
    }
    void Fire(int32_t value)
    {
        tTestPayload payload;
        payload.m_iValue = value;
        m_pComponent->GetTrigger<MXTestTrigger>()->Fire(&payload, tTestPayload::GetReflectedDataType());
    }

    MXActorEntry m_Actor;
    MXActorComponent_Trigger* m_pComponent = nullptr;
    std::vector<std::string> m_aLog;
};

TEST_F(ActorTriggerTest, TheComponentMakesOneTriggerPerClassOnFirstRequestAndIsNeverUpdated)
{
    EXPECT_EQ(m_Actor.GetComponent<MXActorComponent_Trigger>(), m_pComponent);
    EXPECT_EQ(m_pComponent->m_uiComponentFlags & MXActorComponentCode::kUpdateFlag, 0u);
    MXTestTrigger* trigger = m_pComponent->GetTrigger<MXTestTrigger>();
    ASSERT_NE(trigger, nullptr);
    EXPECT_EQ(trigger->GetType(), *MXTestTrigger::GetStaticType());
    EXPECT_EQ(trigger->GetOwner(), &m_Actor);
    EXPECT_EQ(trigger->m_pTriggerType, MXTestTrigger::GetReflectedDataType());
    EXPECT_EQ(m_pComponent->GetTrigger<MXTestTrigger>(), trigger);
    MXOtherTestTrigger* other = m_pComponent->GetTrigger<MXOtherTestTrigger>();
    EXPECT_NE(static_cast<MXActorTrigger*>(other), trigger);
    EXPECT_THAT(m_pComponent->GetTriggers(), ElementsAre(trigger, other));

    // The base cannot be made by name, and a type that is no trigger class makes nothing.
    EXPECT_EQ(MXTypeManagerImpl::GetInstance()->FindTypeByName("MXActorTrigger")->Create(), nullptr);
    MXTestLog log;
    EXPECT_EQ(m_pComponent->GetTrigger(MXTestComponent::GetReflectedDataType()), nullptr);
    EXPECT_EQ(log.Count(3, "'MXTestComponent' is not an actor trigger class"), 1);
    EXPECT_EQ(m_pComponent->GetTriggers().size(), 2u);
}

TEST_F(ActorTriggerTest, DeliveryIsSynchronousInOrderAndTwiceForAHandlerAddedTwice)
{
    Fire(1); // no listeners: nothing happens
    tHandler a("a", m_aLog), b("b", m_aLog);
    MXTestTrigger* trigger = m_pComponent->GetTrigger<MXTestTrigger>();
    trigger->AddListener(&a);
    trigger->AddListener(&b);
    trigger->AddListener(&a);
    Fire(2);
    EXPECT_THAT(m_aLog, ElementsAre("a:2", "b:2", "a:2"));
    trigger->RemoveListener(&a);
    trigger->RemoveListener(nullptr);
    m_aLog.clear();
    Fire(3);
    EXPECT_THAT(m_aLog, ElementsAre("b:3", "a:3"));

    // A local actor and an authority deliver; a remote replica delivers nothing here.
    m_Actor.m_eNetworkMode = ACTOR_NETWORK_AUTHORITY;
    m_aLog.clear();
    Fire(4);
    EXPECT_EQ(m_aLog.size(), 2u);
    m_Actor.m_eNetworkMode = ACTOR_NETWORK_REPLICA;
    m_aLog.clear();
    Fire(5);
    EXPECT_TRUE(m_aLog.empty());
}

TEST_F(ActorTriggerTest, ListenersMayChangeTheListWhileTheyAreCalled)
{
    tHandler a("a", m_aLog), b("b", m_aLog), c("c", m_aLog), late("late", m_aLog);
    MXTestTrigger* trigger = m_pComponent->GetTrigger<MXTestTrigger>();
    for (tHandler* handler : {&a, &b, &c})
        trigger->AddListener(handler);
    // a removes itself and b, and adds a newcomer: b is not called after its removal, the newcomer only
    // hears the next event.
    a.m_Action = [&]
    {
        trigger->RemoveListener(&a);
        trigger->RemoveListener(&b);
        trigger->AddListener(&late);
    };
    Fire(1);
    EXPECT_THAT(m_aLog, ElementsAre("a:1", "c:1"));
    EXPECT_THAT(trigger->GetListeners(), ElementsAre(&c, &late));

    // A handler that fires the same trigger again sees the nested event delivered in full first.
    m_aLog.clear();
    c.m_Action = [&]
    {
        c.m_Action = nullptr;
        Fire(3);
    };
    Fire(2);
    EXPECT_THAT(m_aLog, ElementsAre("c:2", "c:3", "late:3", "late:2"));
}
