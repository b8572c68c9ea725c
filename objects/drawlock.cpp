#include "objects/drawlock.h"

#include <array>
#include <cstdint>
#include <mutex>

namespace {

// A few locks shared out by address: no object owns one, and a thread holds
// one at a time, so they cannot deadlock.
std::array<std::mutex, 64>& Locks()
{
    static std::array<std::mutex, 64> locks;
    return locks;
}

}  // namespace

CDrawLock::CDrawLock(const void* object)
    : m_slot(unsigned((reinterpret_cast<std::uintptr_t>(object) >> 4) % Locks().size()))
{
    Locks()[m_slot].lock();
}

CDrawLock::~CDrawLock()
{
    Locks()[m_slot].unlock();
}
