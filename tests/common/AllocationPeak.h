#pragma once
// The highest the heap in use has stood since this was made, above where it stood then, counted by
// the C library allocator's wrappers of the test program that links this (all threads). Builds
// whose sanitizer brings an allocator of its own count nothing: Counted() is false there, and no
// allocation is made to fail.
class AllocationPeak {
public:
    AllocationPeak();
    ~AllocationPeak(); // lifts the limit of FailAbove
    AllocationPeak(const AllocationPeak&) = delete;
    AllocationPeak& operator=(const AllocationPeak&) = delete;

    long long Bytes() const;
    // From now on, an allocation that would take the heap in use more than `bytes` above where
    // it stood when this was made fails: malloc gives null, new throws std::bad_alloc.
    void FailAbove(long long bytes);
    static bool Counted();

private:
    long long m_start;
};
