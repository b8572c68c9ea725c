/*
 * Each handle points to a header that owns a separate buffer; locking only counts users and hands
 * out the buffer's fixed address.
 */
#include "platform/memblock.h"
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

struct GlobalBlock {
    std::size_t size;
    // A picture drawn in bands is locked by several painting threads at once.
    std::atomic<int> locks;
    unsigned char* data;
};

HGLOBAL GlobalAlloc(UINT, std::size_t bytes)
{
    if (bytes > kMaxGlobalBlock)
        return nullptr;
    auto* b = new (std::nothrow) GlobalBlock{bytes, 0, nullptr};
    if (!b)
        return nullptr;
    // Zero bytes still allocates one, so null here means only failure.
    b->data = static_cast<unsigned char*>(std::calloc(bytes ? bytes : 1, 1));
    if (!b->data) {
        delete b;
        return nullptr;
    }
    return b;
}

void* GlobalLock(HGLOBAL h)
{
    if (!h)
        return nullptr;
    ++h->locks;
    return h->data;
}

BOOL GlobalUnlock(HGLOBAL h)
{
    if (!h)
        return FALSE;
    int n = h->locks.load();
    // A failed exchange reloads n. From 2 it stores 1 and returns TRUE; from 1, FALSE; 0 stays 0.
    while (n > 0 && !h->locks.compare_exchange_weak(n, n - 1)) {
    }
    return n > 1;
}

std::size_t GlobalSize(HGLOBAL h)
{
    return h ? h->size : 0;
}

HGLOBAL GlobalFree(HGLOBAL h)
{
    if (h) {
        // Frees whatever the lock count, ending every pointer GlobalLock gave.
        std::free(h->data);
        delete h;
    }
    return nullptr;
}
