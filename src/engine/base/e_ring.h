// A record of the latest entries: `ERing<T, Capacity>` keeps the last `Capacity` entries appended to it and
// drops the oldest when a new one comes to a full ring, so that something that records every call made to
// it (a trace, a log of events) stays bounded however long the program runs.
//
// It reads like a vector, oldest first: size, indexing, front and back, iteration, comparison with a
// std::vector of the same entries. The storage grows as a vector's does until the ring is full and is kept
// until the ring is destroyed or `Release`d, so a full ring allocates nothing more for itself. One thread at a
// time.
#pragma once

#include <compare>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/e_types.h"

template <typename T, u32 Capacity = 512> class ERing {
    static_assert(Capacity > 0, "a ring holds at least one entry");

public:
    using value_type = T;
    using size_type = std::size_t;
    using reference = T&;
    using const_reference = const T&;

    static constexpr u32 kCapacity = Capacity;

    // Walks the ring oldest first; random access, as over a vector.
    template <typename Ring, typename Value> class Iter {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = Value*;
        using reference = Value&;

        Iter() = default;
        Iter(Ring* ring, difference_type index) : mRing(ring), mIndex(index) {}
        // An iterator that may change the entries also walks as one that only reads them.
        template <typename Other, typename OtherValue>
            requires(std::is_const_v<Ring> && !std::is_const_v<Other>)
        Iter(const Iter<Other, OtherValue>& other) : mRing(other.RingOf()), mIndex(other.Index())
        {
        }
        Ring*           RingOf() const { return mRing; }
        difference_type Index() const { return mIndex; }

        reference operator*() const { return (*mRing)[size_type(mIndex)]; }
        pointer   operator->() const { return &**this; }
        reference operator[](difference_type n) const { return *(*this + n); }
        Iter& operator++() { ++mIndex; return *this; }
        Iter& operator--() { --mIndex; return *this; }
        Iter  operator++(int) { Iter was = *this; ++mIndex; return was; }
        Iter  operator--(int) { Iter was = *this; --mIndex; return was; }
        Iter& operator+=(difference_type n) { mIndex += n; return *this; }
        Iter& operator-=(difference_type n) { mIndex -= n; return *this; }
        friend Iter operator+(Iter it, difference_type n) { return it += n; }
        friend Iter operator+(difference_type n, Iter it) { return it += n; }
        friend Iter operator-(Iter it, difference_type n) { return it -= n; }
        friend difference_type operator-(const Iter& a, const Iter& b) { return a.mIndex - b.mIndex; }
        friend bool operator==(const Iter& a, const Iter& b) { return a.mIndex == b.mIndex; }
        friend auto operator<=>(const Iter& a, const Iter& b) { return a.mIndex <=> b.mIndex; }

    private:
        Ring*           mRing = nullptr;
        difference_type mIndex = 0;
    };
    using iterator = Iter<ERing, T>;
    using const_iterator = Iter<const ERing, const T>;

    ERing() = default;
    ERing(std::initializer_list<T> entries)
    {
        for (const T& entry : entries)
            push_back(entry);
    }

    // Appends an entry; on a full ring the oldest one makes room.
    void push_back(T entry)
    {
        if (mEntries.size() < Capacity) {
            mEntries.push_back(std::move(entry));
            return;
        }
        mEntries[mOldest] = std::move(entry);
        mOldest = (mOldest + 1) % Capacity;
        ++mDropped;
    }
    template <typename... Args> void emplace_back(Args&&... args) { push_back(T(std::forward<Args>(args)...)); }

    size_type size() const { return mEntries.size(); }
    bool      empty() const { return mEntries.empty(); }
    // The entries dropped to make room since the ring was made or cleared.
    u32       Dropped() const { return mDropped; }

    // The entry `index` places after the oldest kept.
    T&       operator[](size_type index) { return mEntries[Slot(index)]; }
    const T& operator[](size_type index) const { return mEntries[Slot(index)]; }
    T&       front() { return (*this)[0]; }
    const T& front() const { return (*this)[0]; }
    T&       back() { return (*this)[size() - 1]; }
    const T& back() const { return (*this)[size() - 1]; }

    iterator       begin() { return {this, 0}; }
    iterator       end() { return {this, std::ptrdiff_t(size())}; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, std::ptrdiff_t(size())}; }

    // Forgets every entry; the storage stays for the next ones.
    void clear()
    {
        mEntries.clear();
        mOldest = 0;
        mDropped = 0;
    }
    // Forgets every entry and gives the storage back.
    void Release()
    {
        std::vector<T>().swap(mEntries);
        mOldest = 0;
        mDropped = 0;
    }

    std::vector<T> ToVector() const { return std::vector<T>(begin(), end()); }
    operator std::vector<T>() const { return ToVector(); }   // a copy, oldest first

    friend bool operator==(const ERing& ring, const std::vector<T>& entries)
    {
        if (ring.size() != entries.size())
            return false;
        for (size_type i = 0; i < entries.size(); ++i)
            if (!(ring[i] == entries[i]))
                return false;
        return true;
    }
    friend bool operator==(const ERing& a, const ERing& b) { return a == b.ToVector(); }

private:
    size_type Slot(size_type index) const { return (mOldest + index) % Capacity; }

    std::vector<T> mEntries;    // in slot order; the oldest entry is at mOldest once the ring is full
    size_type      mOldest = 0;
    u32            mDropped = 0;
};
