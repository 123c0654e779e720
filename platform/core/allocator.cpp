#include "allocator.h"

#include <cstdlib>  // defines __GLIBC__ with the C library's other macros

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace kb {

void keepFreedMemoryForReuse() {
#if defined(__GLIBC__)
    // Setting either value also stops the allocator from moving its mapping threshold on its own, which
    // is why both are given.
    mallopt(M_TRIM_THRESHOLD, 2 << 20);
    mallopt(M_MMAP_THRESHOLD, 256 << 10);
#endif
}

}  // namespace kb
