#pragma once
// Held while an object that keeps state made in drawing (a rendered
// bitmap, cell positions, drawing rectangles) is drawn, so that an object a
// screen paint draws on two threads at once (across two bands) is drawn by
// one of them at a time. Objects that only read their state draw unlocked.
class CDrawLock {
public:
    explicit CDrawLock(const void* object);
    ~CDrawLock();
    CDrawLock(const CDrawLock&) = delete;
    CDrawLock& operator=(const CDrawLock&) = delete;

private:
    unsigned m_slot;
};
