#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <vector>

// How many pages of [start, end) are resident in memory, as the kernel says (mincore); 0 when it cannot say.
inline size_t residentPages(uintptr_t start, uintptr_t end)
{
    const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> map((end - start + page - 1) / page);
    if (mincore(reinterpret_cast<void*>(start), end - start, map.data()) != 0)
        return 0;
    size_t resident = 0;
    for (unsigned char state : map)
        resident += state & 1;
    return resident;
}
