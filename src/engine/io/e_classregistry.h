// The run-time class registry.
//
// Every storable class owns one static EClassRecord, registered by a static initialiser before main runs:
// how to create, construct in place and destroy an instance, its name and id (the CRC-32 of the name as
// stored), its current data version and its base class. The object-graph reader finds the class of each
// stored object by id; run-time type tests walk the chain of parent records.
//
// Records are plain data with no constructor, so a record is zero before any static initialiser runs and
// registration works in any order across source files. Registration happens on the start-up thread; after
// that the registry is only read and needs no lock. Nothing is ever removed.
#pragma once

#include "base/e_types.h"

class EStorable;

typedef EStorable* (*EClassCreateFn)();                   // new instance from the class's operator new
typedef EStorable* (*EClassConstructFn)(void* memory);    // constructs in the caller's memory
typedef void       (*EClassDestroyFn)(EStorable* object); // runs the destructor, frees nothing

struct EClassRecord {
    EClassCreateFn    create;
    EClassConstructFn construct;
    EClassDestroyFn   destroy;
    const char*       name;          // static text, not copied
    u32               id;            // ECrc32::OfString(name)
    u16               version;       // current data version, written into every graph holding the class
    s16               loadedVersion; // -1 when registered; set by graph readers to the version being read
    EClassRecord*     parent;        // null for a root class
    EClassRecord*     left;          // registry search tree, by id
    EClassRecord*     right;
    EClassRecord*     next;          // list of all records, newest first

    // Fills every field and links the record. A parent equal to the record itself is stored as null (how
    // the root class registers). A record whose id is already in the tree is counted and listed but never
    // found by id: lookups keep finding the earlier one. Registering a record again updates its fields
    // (a class re-registering with another version) and leaves its place in the list and tree.
    static EClassRecord* Register(EClassRecord* record, EClassCreateFn create, EClassConstructFn construct,
                                  EClassDestroyFn destroy, u16 version, const char* name, EClassRecord* parent);
    static EClassRecord* FindById(u32 id);                                   // null when unknown
    static bool          IsKindOf(const EClassRecord* record, const EClassRecord* base);

    static EClassRecord* GetFirst();                                         // newest registration
    static u32           GetRegistrationCount();
};
