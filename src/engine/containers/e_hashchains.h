// Bucket chains and insertion order: the storage both hash tables are built on.
//
// Every node sits in its bucket's chain (new nodes at the head, so the newest of equal keys is met first)
// and in one chain of all nodes in insertion order (first, then next). The table decides which bucket a
// key belongs to and when two keys match; this core keeps the two chains and the bucket array, which comes
// zeroed from MainHeap. Node types need `prev`, `next` and `chainNext` members.
#pragma once

#include <cstring>
#include "base/e_types.h"
#include "containers/e_listlinks.h"
#include "memory/e_heap.h"

template <typename Node>
struct EHashChains {
    Node*  first = nullptr;
    Node*  last = nullptr;
    Node** buckets = nullptr;
    u32    bucketCount = 1;

    // A zeroed array of `count` buckets, or null when there is no memory.
    static Node** NewBuckets(u32 count)
    {
        void* memory = EHeap::GetMainHeap()->Alloc(count * u32(sizeof(Node*)), 0);
        if (memory != nullptr)
            std::memset(memory, 0, count * sizeof(Node*));
        return static_cast<Node**>(memory);
    }

    // The first node of `bucket`'s chain for which match(node) holds, or null.
    template <typename Match>
    Node* Find(u32 bucket, Match match) const
    {
        if (buckets == nullptr)
            return nullptr;
        for (Node* node = buckets[bucket]; node != nullptr; node = node->chainNext)
            if (match(node))
                return node;
        return nullptr;
    }

    // Puts `node` at the head of `bucket`'s chain and at the end of the insertion order.
    void Link(u32 bucket, Node* node)
    {
        node->chainNext = buckets[bucket];
        buckets[bucket] = node;
        EListLinks::LinkAfter(first, last, last, node);
    }

    // Takes `node` out of `bucket`'s chain and the insertion order, without freeing it.
    void Unlink(u32 bucket, Node* node)
    {
        Node** link = &buckets[bucket];
        while (*link != nullptr && *link != node)
            link = &(*link)->chainNext;
        if (*link == node)
            *link = node->chainNext;
        EListLinks::Unlink(first, last, node);
    }

    // Deletes every node; the bucket array stays, emptied.
    void DeleteAll()
    {
        EListLinks::DeleteAll(last);
        first = nullptr;
        last = nullptr;
        if (buckets != nullptr)
            std::memset(buckets, 0, bucketCount * sizeof(Node*));
    }

    // Moves to a new array of `count` buckets and chains every node again, in insertion order, into
    // bucketOf(node) (which sees the new count). False, with the old array kept, when there is no memory.
    template <typename BucketOf>
    bool Rebuild(u32 count, BucketOf bucketOf)
    {
        Node** fresh = NewBuckets(count);
        if (fresh == nullptr)
            return false;
        FreeBuckets();
        buckets = fresh;
        bucketCount = count;
        for (Node* node = first; node != nullptr; node = node->next) {
            Node** chain = &buckets[bucketOf(node)];
            node->chainNext = *chain;
            *chain = node;
        }
        return true;
    }

    void FreeBuckets()
    {
        if (buckets != nullptr)
            EHeap::GetMainHeap()->Free(buckets);
        buckets = nullptr;
    }
};
