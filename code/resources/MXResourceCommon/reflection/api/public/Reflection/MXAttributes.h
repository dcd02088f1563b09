// Attributes: typed objects a declaration attaches to a type or to one member. They carry what is not
// layout (keys, cross-references, what is not stored, display names, network flags, resource binding,
// editor hints). Readers ask for an attribute by class; a query for a class also finds its subclasses.
// Once attached, an attribute is owned by its type or member and deleted with it.
#pragma once

#include "Foundation/MXRefCounter.h"
#include "Foundation/MXTypedObject.h"
#include "TypeManager/MXObjectFactory.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class MXReflectedDataType;
class MXReflectedPrimitive;
class MXReflectedObjCtorContext;
class MXNativeAction;

class MXAttribute : public MXTypedObject
{
    MX_DECLARE_TYPE(MXAttribute)
};

// Attributes without data.
#define MX_DECLARE_FLAG_ATTRIBUTE(Class)                                                                     \
    class Class final : public MXAttribute                                                                   \
    {                                                                                                        \
        MX_DECLARE_TYPE(Class)                                                                               \
    };

MX_DECLARE_FLAG_ATTRIBUTE(MXAttribute_ReadOnly)
MX_DECLARE_FLAG_ATTRIBUTE(MXAttribute_NoSerialize)
MX_DECLARE_FLAG_ATTRIBUTE(MXAttribute_NoSorting)
MX_DECLARE_FLAG_ATTRIBUTE(MXAttribute_SkipVirtualNode)
MX_DECLARE_FLAG_ATTRIBUTE(MXAttribute_NoSkipVirtualNode)
MX_DECLARE_FLAG_ATTRIBUTE(MXAttribute_HideInPropertyGrid)
MX_DECLARE_FLAG_ATTRIBUTE(MXAttribute_HideVirtualNode)
MX_DECLARE_FLAG_ATTRIBUTE(MXAttribute_XRefKey)
MX_DECLARE_FLAG_ATTRIBUTE(MXAttribute_XRef)
MX_DECLARE_FLAG_ATTRIBUTE(MXAttribute_MemberDataNotOwned)
MX_DECLARE_FLAG_ATTRIBUTE(MXAttribute_FixedMember)
MX_DECLARE_FLAG_ATTRIBUTE(MXAttribute_FixedContainer)
MX_DECLARE_FLAG_ATTRIBUTE(MXAttribute_SetFromResourceName)
MX_DECLARE_FLAG_ATTRIBUTE(MXAttribute_SetResourceHandle)
MX_DECLARE_FLAG_ATTRIBUTE(MXAttribute_SetPayloadHandle)
MX_DECLARE_FLAG_ATTRIBUTE(MXAttribute_MultilineTextboxEditor)
MX_DECLARE_FLAG_ATTRIBUTE(MXAttribute_Network)
MX_DECLARE_FLAG_ATTRIBUTE(MXAttribute_SparseNetwork)
MX_DECLARE_FLAG_ATTRIBUTE(MXAttribute_XRef_ResolveLaterOnFail)
MX_DECLARE_FLAG_ATTRIBUTE(MXAttribute_StaticFlag)
MX_DECLARE_FLAG_ATTRIBUTE(MXAttribute_InvalidateRenderPipeline)
MX_DECLARE_FLAG_ATTRIBUTE(MXAttribute_DirtyMaskMember)
MX_DECLARE_FLAG_ATTRIBUTE(MXAttribute_NoParticialUpdateCheck)

// Attributes holding one text.
#define MX_DECLARE_TEXT_ATTRIBUTE(Class)                                                                     \
    class Class final : public MXAttribute                                                                   \
    {                                                                                                        \
        MX_DECLARE_TYPE(Class)                                                                               \
        explicit Class(const char* text = "") : m_strText(text ? text : "") {}                               \
        const char* GetText() const { return m_strText.c_str(); }                                            \
                                                                                                             \
    private:                                                                                                 \
        std::string m_strText;                                                                               \
    };

MX_DECLARE_TEXT_ATTRIBUTE(MXAttribute_DisplayName)
// The text is a printf format applied to the member's text, for example "Render Pass: %s".
MX_DECLARE_TEXT_ATTRIBUTE(MXAttribute_DisplayNameFromMember)
MX_DECLARE_TEXT_ATTRIBUTE(MXAttribute_CategoryName)
MX_DECLARE_TEXT_ATTRIBUTE(MXAttribute_Description)
// The text names the editor tool component.
MX_DECLARE_TEXT_ATTRIBUTE(MXAttribute_Editor)

#undef MX_DECLARE_FLAG_ATTRIBUTE
#undef MX_DECLARE_TEXT_ATTRIBUTE

// Only editing tools read these values; the running system stores them.
class MXAttribute_ColumnDropDownEditor final : public MXAttribute
{
    MX_DECLARE_TYPE(MXAttribute_ColumnDropDownEditor)
    explicit MXAttribute_ColumnDropDownEditor(const char* column = "", const char* first = "",
                                              const char* second = "", int32_t flag = 0)
        : m_strColumn(column ? column : ""), m_strFirst(first ? first : ""),
          m_strSecond(second ? second : ""), m_iFlag(flag)
    {
    }
    const char* GetColumn() const { return m_strColumn.c_str(); }
    const char* GetFirst() const { return m_strFirst.c_str(); }
    const char* GetSecond() const { return m_strSecond.c_str(); }
    int32_t GetFlag() const { return m_iFlag; }

private:
    std::string m_strColumn;
    std::string m_strFirst;
    std::string m_strSecond;
    int32_t m_iFlag;
};

// --- Construction attributes ---------------------------------------------------------------------------

class MXAttribute_ConstructorBase : public MXAttribute
{
    MX_DECLARE_TYPE(MXAttribute_ConstructorBase)
    explicit MXAttribute_ConstructorBase(const char* label) : m_strLabel(label ? label : "") {}
    const char* GetLabel() const { return m_strLabel.c_str(); }

    // Appends one bound construction attribute per kind of object that can be created.
    virtual void GetCtorAttribs(std::vector<MXRefPtr<MXAttribute_ConstructorBase>>& out, void* argument0,
                                void* argument1, void* argument2) = 0;
    // A new object of the reflected type, made by a bound attribute.
    virtual void* CreateObject(void* object, void* argument0, void* argument1) = 0;

private:
    std::string m_strLabel;
};

// One construction per concrete typed-object class derived from a named base class.
class MXAttribute_CtorByTypeInheritance final : public MXAttribute_ConstructorBase
{
    MX_DECLARE_TYPE(MXAttribute_CtorByTypeInheritance)

    class ObjectCtorBase
    {
    public:
        virtual ~ObjectCtorBase() = default;
        virtual void* Create(const MXTypeInfo* typeInfo, void* argument0, void* argument1) = 0;
    };
    // Creates the chosen class by name; T is the reflected class the objects are seen as.
    template <typename T> class ObjectCtor final : public ObjectCtorBase
    {
    public:
        void* Create(const MXTypeInfo* typeInfo, void*, void*) override
        {
            MXTypedObject* object = typeInfo ? typeInfo->Create() : nullptr;
            T* typed = MXTypedCast<T>(object);
            if (object && !typed)
                delete object;
            return typed;
        }
    };

    explicit MXAttribute_CtorByTypeInheritance(const char* label = "", const char* baseClassName = nullptr,
                                               ObjectCtorBase* objectCtor = nullptr);
    ~MXAttribute_CtorByTypeInheritance() override;

    void GetCtorAttribs(std::vector<MXRefPtr<MXAttribute_ConstructorBase>>& out, void* argument0,
                        void* argument1, void* argument2) override;
    void* CreateObject(void* object, void* argument0, void* argument1) override;

    const char* GetBaseClassName() const { return m_strBaseClassName.c_str(); }
    const MXTypeInfo* GetBoundType() const { return m_pBoundType; }

private:
    MXAttribute_CtorByTypeInheritance(const char* label, const std::string& baseClassName,
                                      ObjectCtorBase* objectCtor, const MXTypeInfo* boundType);

    std::string m_strBaseClassName;
    ObjectCtorBase* m_pObjectCtor; // owned by the declared attribute, shared by its bound copies
    const MXTypeInfo* m_pBoundType = nullptr;
};

// Constructions supplied as contexts by a function.
class MXAttribute_CtorByContext final : public MXAttribute_ConstructorBase
{
    MX_DECLARE_TYPE(MXAttribute_CtorByContext)

    // Appends new contexts; each is then owned by the bound attribute made for it.
    using tContextFunction = void (*)(std::vector<MXReflectedObjCtorContext*>& out, void* argument0,
                                      void* argument1, void* argument2);

    class ObjectCtorBase
    {
    public:
        virtual ~ObjectCtorBase() = default;
        virtual void* Create(MXReflectedObjCtorContext* context, void* argument0, void* argument1) = 0;
    };
    // T is built by its context constructor.
    template <typename T> class ObjectCtor final : public ObjectCtorBase
    {
    public:
        void* Create(MXReflectedObjCtorContext* context, void*, void*) override { return new T(*context); }
    };

    explicit MXAttribute_CtorByContext(const char* label = "", tContextFunction contextFunction = nullptr,
                                       ObjectCtorBase* objectCtor = nullptr);
    ~MXAttribute_CtorByContext() override;

    void GetCtorAttribs(std::vector<MXRefPtr<MXAttribute_ConstructorBase>>& out, void* argument0,
                        void* argument1, void* argument2) override;
    void* CreateObject(void* object, void* argument0, void* argument1) override;

    const MXReflectedObjCtorContext* GetBoundContext() const { return m_pBoundContext; }

    // The usual contexts: one per registered XRef object of the type, named by its display name and
    // carrying the object in value 4.
    static void AppendXRefObjectContexts(std::vector<MXReflectedObjCtorContext*>& out,
                                         MXReflectedDataType* type, void* argument0, void* argument1,
                                         void* argument2);
    // The object such a context offered, or null when it names another type or has gone since (the
    // editor may build from a list it fetched earlier).
    static void* GetContextXRefObject(const MXReflectedObjCtorContext& context, MXReflectedDataType* type);

private:
    MXAttribute_CtorByContext(const char* label, tContextFunction contextFunction, ObjectCtorBase* objectCtor,
                              MXReflectedObjCtorContext* boundContext);

    tContextFunction m_pfnContextFunction;
    ObjectCtorBase* m_pObjectCtor;                        // owned by the declared attribute
    MXReflectedObjCtorContext* m_pBoundContext = nullptr; // owned by a bound attribute
};

// --- Editor callbacks ----------------------------------------------------------------------------------

class MXAttribute_Event_ParentChanged final : public MXAttribute
{
    MX_DECLARE_TYPE(MXAttribute_Event_ParentChanged)
    // (new parent's type, new parent, the parent's member that now holds the object, the object)
    using tCallback = void (*)(MXReflectedDataType* parentType, void* parent,
                               const MXReflectedPrimitive* member, void* object);
    explicit MXAttribute_Event_ParentChanged(tCallback callback = nullptr);
    tCallback GetCallback() const { return m_pfnCallback; }

private:
    tCallback m_pfnCallback;
};

class MXAttribute_Event_ParentHierarchyChanged final : public MXAttribute
{
    MX_DECLARE_TYPE(MXAttribute_Event_ParentHierarchyChanged)
    // (the parent chain as (object, type) pairs, outermost first; the object)
    using tCallback = void (*)(const std::vector<std::pair<void*, MXReflectedDataType*>>& parentChain,
                               void* object);
    explicit MXAttribute_Event_ParentHierarchyChanged(tCallback callback = nullptr);
    tCallback GetCallback() const { return m_pfnCallback; }

private:
    tCallback m_pfnCallback;
};

// Argument record of a drag and drop; only editing tools fill and read it.
class MXAttributeEventArgs_DragDrop final : public MXAttribute
{
    MX_DECLARE_TYPE(MXAttributeEventArgs_DragDrop)
    MXReflectedDataType* m_pSourceType = nullptr;
    void* m_pSource = nullptr;
    MXReflectedDataType* m_pTargetType = nullptr;
    void* m_pTarget = nullptr;
    uint32_t m_ulFlags = 0;
    // Where the dragged object was before the drop.
    MXReflectedDataType* m_pPreviousParentType = nullptr;
    void* m_pPreviousParent = nullptr;
};

class MXAttribute_Event_AfterDragDrop final : public MXAttribute
{
    MX_DECLARE_TYPE(MXAttribute_Event_AfterDragDrop)
    using tCallback = bool (*)(MXAttributeEventArgs_DragDrop* arguments);
    explicit MXAttribute_Event_AfterDragDrop(tCallback callback = nullptr);
    tCallback GetCallback() const { return m_pfnCallback; }

private:
    tCallback m_pfnCallback;
};

class MXAttribute_NativeAction final : public MXAttribute
{
    MX_DECLARE_TYPE(MXAttribute_NativeAction)
    // (out actions, four editor context values, the object): appends the actions that apply.
    using tGetActionsFunction = void (*)(std::vector<MXRefPtr<MXNativeAction>>& out, void* context0,
                                         void* context1, void* context2, void* context3, void* object);
    explicit MXAttribute_NativeAction(const char* name = "Action", tGetActionsFunction function = nullptr);

    virtual void GetNativeActions(std::vector<MXRefPtr<MXNativeAction>>& out, void* context0, void* context1,
                                  void* context2, void* context3, void* object);
    virtual const char* GetName() const { return m_strName.c_str(); }

private:
    std::string m_strName;
    tGetActionsFunction m_pfnGetActions;
};

class MXAttribute_DisplayNameFromDelegate final : public MXAttribute
{
    MX_DECLARE_TYPE(MXAttribute_DisplayNameFromDelegate)
    using tFunction = void (*)(std::string& out, const MXReflectedDataType* type, const void* object);
    explicit MXAttribute_DisplayNameFromDelegate(tFunction function = nullptr) : m_pfnFunction(function) {}
    tFunction GetFunction() const { return m_pfnFunction; }

private:
    tFunction m_pfnFunction;
};

class MXAttribute_TreeCheckbox final : public MXAttribute
{
    MX_DECLARE_TYPE(MXAttribute_TreeCheckbox)
    using tGetFunction = bool (*)(const MXReflectedDataType* type, const void* object);
    using tSetFunction = void (*)(const MXReflectedDataType* type, void* object, bool value,
                                  std::vector<void*>& changedObjects);
    explicit MXAttribute_TreeCheckbox(tGetFunction get = nullptr, tSetFunction set = nullptr)
        : m_pfnGet(get), m_pfnSet(set)
    {
    }
    tGetFunction GetGetFunction() const { return m_pfnGet; }
    tSetFunction GetSetFunction() const { return m_pfnSet; }

private:
    tGetFunction m_pfnGet;
    tSetFunction m_pfnSet;
};

class MXAttribute_Icon final : public MXAttribute
{
    MX_DECLARE_TYPE(MXAttribute_Icon)
    using tIconFunction = void (*)(std::vector<std::string>& out, const MXReflectedDataType* type,
                                   const void* object);
    explicit MXAttribute_Icon(tIconFunction function = nullptr) : m_pfnIcon(function) {}
    // The same icon for every object of the type.
    explicit MXAttribute_Icon(const char* name) : m_strName(name) {}
    virtual void GetIcon(std::vector<std::string>& out, const MXReflectedDataType* type, const void* object);

private:
    tIconFunction m_pfnIcon = nullptr;
    std::string m_strName;
};

// Makes sure every attribute class is registered with the type manager; fatal for one that is not.
class MXAttributeRegistration
{
public:
    static void InitializeReferences();
};
