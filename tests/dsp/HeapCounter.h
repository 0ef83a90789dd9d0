// Counts operator new calls on the current thread while a CHeapCounter is alive.
#pragma once

class CHeapCounter
{
public:
    CHeapCounter();
    ~CHeapCounter();
    CHeapCounter(const CHeapCounter&) = delete;
    CHeapCounter& operator=(const CHeapCounter&) = delete;

    int GetAllocations() const;
};
