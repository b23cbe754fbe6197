#pragma once
// The highest the heap in use has stood since this was made, above where it stood then, counted by
// the C library allocator's wrappers of this test program (all threads). Builds whose sanitizer
// brings an allocator of its own count nothing: Counted() is false there.
class AllocationPeak {
public:
    AllocationPeak();
    AllocationPeak(const AllocationPeak&) = delete;
    AllocationPeak& operator=(const AllocationPeak&) = delete;

    long long Bytes() const;
    static bool Counted();

private:
    long long m_start;
};
