#pragma once

#include <cstdint>
#include <vector>

// A set of 64-bit hashes probed hundreds of thousands of times per suggestion search: open
// addressing in one flat array, since the keys are already well-mixed hashes.
class HashSet64 {
public:
    void reserve(std::size_t count)
    {
        std::size_t capacity = 16;
        while (capacity < count * 2)
            capacity *= 2;
        if (capacity <= m_slots.size())
            return;
        std::vector<std::uint64_t> old;
        old.swap(m_slots);
        m_slots.assign(capacity, 0);
        m_mask = capacity - 1;
        const bool hadZero = m_hasZero;
        m_size = 0;
        m_hasZero = false;
        for (std::uint64_t key : old)
            if (key != 0)
                insert(key);
        if (hadZero)
            insert(0);
    }

    void insert(std::uint64_t key)
    {
        if (key == 0) {
            m_size += m_hasZero ? 0 : 1;
            m_hasZero = true;
            return;
        }
        if ((m_size + 1) * 2 > m_slots.size())
            reserve(m_size + 1);
        for (std::size_t i = index(key);; i = (i + 1) & m_mask) {
            if (m_slots[i] == key)
                return;
            if (m_slots[i] == 0) {
                m_slots[i] = key;
                ++m_size;
                return;
            }
        }
    }

    bool contains(std::uint64_t key) const
    {
        if (key == 0)
            return m_hasZero;
        if (m_slots.empty())
            return false;
        for (std::size_t i = index(key);; i = (i + 1) & m_mask) {
            if (m_slots[i] == key)
                return true;
            if (m_slots[i] == 0)
                return false;
        }
    }

    std::size_t size() const { return m_size; }

private:
    std::size_t index(std::uint64_t key) const { return std::size_t(key ^ (key >> 29)) & m_mask; }

    std::vector<std::uint64_t> m_slots; // 0 marks an empty slot; the key 0 is kept aside
    std::size_t m_mask = 0;
    std::size_t m_size = 0;
    bool m_hasZero = false;
};
