/*
 * Keeps one table of class records linked to their parents, and uses it to create objects by name
 * and to answer questions of ancestry. Classes may register in any order: a parent not known yet
 * gets a placeholder record, which its own registration fills in later. Validate is meant for the
 * time after registration, when a placeholder left unfilled is an error. A separate set of pending
 * class names lets CreateObject tell a class that is announced but not registered from an unknown
 * one.
 */
#include "TypeManager/MXTypeManager.h"

#include "Foundation/MXError.h"
#include "Foundation/MXTypedObject.h"
#include "TypeManager/MXPendingClasses.h"

#include <set>
#include <string>
#include <string_view>

// The root has to be the first record: index 0 is what exempts it from needing a parent in
// MXTypeInfo::Validate.
MXTypeManagerImpl::MXTypeManagerImpl()
{
    MXTypeInfo* root = AddRecord("MXTypedObject");
    root->m_ulObjectSize = sizeof(MXTypedObject);
}

// The index is the record's position in m_apTypes, so records may not be removed or reordered
// without rebuilding both maps. Growing the list moves only the owning pointers, so record
// addresses handed out earlier stay valid.
MXTypeInfo* MXTypeManagerImpl::AddRecord(const char* name)
{
    const int32_t index = static_cast<int32_t>(m_apTypes.size());
    auto record = std::make_unique<MXTypeInfo>();
    record->m_strName = name;
    record->m_iTypeIndex = index;
    m_NameToIndex.emplace(record->m_strName, index);
    m_IndexToName.emplace(index, record->m_strName);
    m_apTypes.push_back(std::move(record));
    return m_apTypes.back().get();
}

MXTypeInfo* MXTypeManagerImpl::RegisterTemplate(MXTypeInfo** factoryCell, uint8_t abstract, const char* name,
                                                const char* parentName, MXCreateFunction create,
                                                uint32_t objectSize, uint64_t reserved64, uint32_t reserved32)
{
    if (!factoryCell)
        MXFatal("No factory object specified!");
    if (!name)
        MXFatal("No name specified for the class type");
    if (!parentName)
        MXFatal("No name specified for the parent class type");

    // If B names parent A before A registers, A becomes record 1 as a placeholder and B record 2.
    // When A registers, this lookup finds record 1 and fills it in place, so B's parent pointer
    // needs no change. Registering a known name again overwrites its fields.
    MXTypeInfo* type = FindTypeByName(name);
    MXTypeInfo* parent = FindTypeByName(parentName);
    if (!parent)
        parent = AddRecord(parentName); // placeholder until the parent registers itself
    if (!type)
        type = AddRecord(name);

    type->m_pfnCreate = create;
    type->m_pParent = parent;
    type->m_ppFactoryCell = factoryCell;
    type->m_bAbstract = abstract;
    type->m_ulReserved = reserved32;
    type->m_ulObjectSize = objectSize;
    type->m_uqReserved = reserved64;
    // A new record or parent link makes an earlier validation worthless, so Validate has to run
    // again.
    m_bValidated = false;
    return type;
}

MXTypeInfo* MXTypeManagerImpl::FindTypeByName(const char* name) const
{
    const uint32_t index = FindTypeIndexByName(name);
    return index == 0xFFFFFFFFu ? nullptr : m_apTypes[index].get();
}

// 0xFFFFFFFF stands for "not found" and must be tested before it is used as an index;
// GetTypeByIndex turns it into null by its range check.
uint32_t MXTypeManagerImpl::FindTypeIndexByName(const char* name) const
{
    if (!name)
        return 0xFFFFFFFFu;
    auto it = m_NameToIndex.find(std::string_view(name));
    return it == m_NameToIndex.end() ? 0xFFFFFFFFu : static_cast<uint32_t>(it->second);
}

MXTypeInfo* MXTypeManagerImpl::GetTypeByIndex(uint32_t index) const
{
    return index < m_apTypes.size() ? m_apTypes[index].get() : nullptr;
}

// Leaves out the type itself: with A as parent of B and B as parent of C, asking for A yields B
// and C, in index order.
void MXTypeManagerImpl::CollectDerivedTypes(std::vector<MXTypeInfo*>& out, const MXTypeInfo* type) const
{
    if (!type)
        return;
    for (const auto& record : m_apTypes)
    {
        if (record.get() != type && record->m_pParent && record->m_pParent->IsDerivedFrom(type))
            out.push_back(record.get());
    }
}

// Unlike CollectDerivedTypes this includes the base, since a type counts as derived from itself:
// for A the names are A, B and C.
void MXTypeManagerImpl::CollectTypeNamesDerivedFrom(std::vector<std::string>& out, int32_t index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_apTypes.size())
        return;
    const MXTypeInfo* base = m_apTypes[static_cast<std::size_t>(index)].get();
    for (const auto& record : m_apTypes)
    {
        if (record->IsDerivedFrom(base))
            out.push_back(record->m_strName);
    }
}

void MXTypeManagerImpl::Validate()
{
    for (const auto& record : m_apTypes)
    {
        if (!record->Validate())
            MXFatal("Validation of class '%s' failed.", record->m_strName.c_str());
    }
    m_bValidated = true;
}

void MXTypeManagerImpl::BindTypeSlot(MXReflectedDataType* dataType, const char* name)
{
    if (!dataType || !name)
        return;
    // A name without a record is ignored, so binding has to follow registration. A placeholder is
    // enough, because RegisterTemplate leaves m_pDataType alone.
    if (MXTypeInfo* type = FindTypeByName(name))
        type->m_pDataType = dataType;
}

MXTypedObject* MXTypeManagerImpl::CreateObject(const char* name) const
{
    const MXTypeInfo* type = FindTypeByName(name);
    // The warning only explains the null result; an unknown name that is not pending gives null
    // silently.
    if (!type && MXIsPendingClass(name))
        MXWarning("The class '%s' is named but not built yet: nothing is created", name);
    return type ? type->Create() : nullptr;
}

namespace
{
// A function-local static, so names can be added from static initialisers whatever order they run
// in. The transparent comparison allows lookup by string_view without building a string.
std::set<std::string, std::less<>>& MXPendingClassNames()
{
    static std::set<std::string, std::less<>> s_aNames;
    return s_aNames;
}
} // namespace

void MXAddPendingClass(const char* name)
{
    if (name && *name)
        MXPendingClassNames().emplace(name);
}

// Names are not taken out of the set: a class stops being pending once the manager has a record
// for it, and a placeholder made for a child counts too. While there is no manager, the set alone
// decides.
bool MXIsPendingClass(const char* name)
{
    const MXTypeManagerImpl* types = MXTypeManagerImpl::GetInstance();
    return name && MXPendingClassNames().find(std::string_view(name)) != MXPendingClassNames().end() &&
           !(types && types->FindTypeByName(name));
}

bool MXTypeInfo::Validate() const
{
    if (m_iTypeIndex == 0)
        return true;
    if (m_strName.empty())
        MXFatal("Empty name specified for the factory type");
    if (m_iTypeIndex < 0)
        MXFatal("Type index was never registered with the factory manager");
    // This also catches a placeholder whose class never registered, as AddRecord sets no parent.
    if (!m_pParent)
        MXFatal("Invalid class hierarchy.\nThis typically happens when a child class has an invalid (or no )parent "
                "specified as the parent class type\nCheck the class hierarchy and make sure that each class in "
                "the list has been registered correctly");
    // Abstract classes are let off the two checks below, so they may come without a create
    // function.
    if (m_bAbstract)
        return true;
    if (!m_pfnCreate)
        MXFatal("Non-abstract type doesn't have a valid factory method");
    if (!m_ppFactoryCell)
        MXFatal("Non-abstract type doesn't have a valid factory object");
    return true;
}

bool MXTypeInfo::IsDerivedFrom(const MXTypeInfo* type) const
{
    if (!type)
        return false;
    // Placeholder parents may form no cycle: a record's parent is always registered before it returns,
    // but guard against a class naming itself as its parent.
    std::size_t steps = 0;
    // Starts at this record, so a type is derived from itself. A class that is its own parent
    // gives up after 4096 steps and returns false, as would a genuine chain longer than that.
    for (const MXTypeInfo* it = this; it && steps < 4096; it = it->m_pParent, ++steps)
    {
        if (it->m_iTypeIndex == type->m_iTypeIndex)
            return true;
    }
    return false;
}
