/*
 * Stores associated values in a table held by each object, created when its first non-null value
 * is set. One process-wide mutex guards all the tables, so calls for unrelated objects also wait
 * for each other.
 */
#include "platform/runtime/ObjCAssociation.h"

#include <mutex>
#include <unordered_map>

namespace qv {

// NSObject befriends this type, which gives the functions below their access to m_associations.
struct AssociationTable {
    struct Entry {
        // At most one of the two is set, and lookups try strong first.
        std::shared_ptr<NSObject> strong;
        std::weak_ptr<NSObject> weak;
    };
    std::unordered_map<const void*, Entry> entries;

    // Returns the slot by reference, so callers can create or take the table in place.
    static std::shared_ptr<AssociationTable>& of(NSObject& object) { return object.m_associations; }
    static const std::shared_ptr<AssociationTable>& of(const NSObject& object) { return object.m_associations; }
};

} // namespace qv

namespace {

std::mutex& associationLock()
{
    static auto* lock = new std::mutex; // never destroyed: objects may be released by static destructors
    return *lock;
}

} // namespace

void objc_setAssociatedObject(
    NSObject* object, const void* key, std::shared_ptr<NSObject> value, objc_AssociationPolicy policy)
{
    if (!object || !key)
        return;
    // Declared before the lock so the replaced value is released after unlocking: its destructor may touch
    // associations itself.
    qv::AssociationTable::Entry replaced;
    std::lock_guard lock(associationLock());
    auto& table = qv::AssociationTable::of(*object);
    if (!value) {
        if (table) {
            auto it = table->entries.find(key);
            if (it != table->entries.end()) {
                replaced = std::move(it->second);
                table->entries.erase(it);
            }
        }
        return;
    }
    if (!table)
        table = std::make_shared<qv::AssociationTable>();
    auto& entry = table->entries[key];
    replaced = std::move(entry);
    // Clears both holders, so a change from a strong to a weak policy cannot leave the old value
    // retained.
    entry = {};
    if (policy == objc_AssociationPolicy::Assign)
        entry.weak = value;
    else
        entry.strong = std::move(value);
}

std::shared_ptr<NSObject> objc_getAssociatedObject(const NSObject* object, const void* key)
{
    if (!object || !key)
        return nullptr;
    std::lock_guard lock(associationLock());
    auto& table = qv::AssociationTable::of(*object);
    if (!table)
        return nullptr;
    auto it = table->entries.find(key);
    if (it == table->entries.end())
        return nullptr;
    // A weakly held value that has died yields null; otherwise the result keeps it alive after
    // unlocking.
    return it->second.strong ? it->second.strong : it->second.weak.lock();
}

void objc_removeAssociatedObjects(NSObject* object)
{
    if (!object)
        return;
    // Declared before the lock, so the values are released after unlocking; a destructor calling
    // back in would otherwise block on this non-recursive mutex.
    std::shared_ptr<qv::AssociationTable> removed;
    std::lock_guard lock(associationLock());
    removed = std::move(qv::AssociationTable::of(*object));
}
