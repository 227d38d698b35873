#pragma once

#include "jamnet/Client.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace ravu::engine
{

/** Which UDP address belongs to which engine slot, one 64-bit key per slot: 0 for none, else
    (1 << 48) | (IPv4 address << 16) | port, both in host order. The message thread writes whole
    keys; the UDP threads read them without a lock. An entry is cleared before its slot closes
    and written only after the slot opened. */
class SlotAddresses
{
public:
    static constexpr int slotCount = 16;

    void set (int slot, jamnet::Endpoint address) noexcept
    {
        if (isSlot (slot))
            keys[size_t (slot)].store (address.isValid() ? present | address.key() : 0);
    }

    void clear (int slot) noexcept
    {
        if (isSlot (slot))
            keys[size_t (slot)].store (0);
    }

    /** The address of a slot; invalid when the slot has none. */
    jamnet::Endpoint at (int slot) const noexcept
    {
        const auto key = isSlot (slot) ? keys[size_t (slot)].load() : 0;
        return { uint32_t (key >> 16), uint16_t (key) };
    }

    /** True while some slot has an address. */
    bool any() const noexcept
    {
        for (const auto& key : keys)
            if (key.load() != 0)
                return true;

        return false;
    }

    /** The first slot with that address, or -1. */
    int slotOf (jamnet::Endpoint sender) const noexcept
    {
        if (! sender.isValid())
            return -1;

        const auto key = present | sender.key();

        for (int slot = 0; slot < slotCount; ++slot)
            if (keys[size_t (slot)].load() == key)
                return slot;

        return -1;
    }

private:
    static constexpr uint64_t present = uint64_t (1) << 48;
    std::array<std::atomic<uint64_t>, slotCount> keys {};

    static bool isSlot (int slot) noexcept { return slot >= 0 && slot < slotCount; }
};

} // namespace ravu::engine
