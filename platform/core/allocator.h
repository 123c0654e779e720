// How the program's memory allocator gives freed memory back to the system.
#pragma once

namespace kb {

// The C library's allocator hands the free memory at the top of its heap back to the system as soon as
// more than 128 KiB of it lies there. Work that frees a few hundred kilobytes and takes them again at
// once then pays a page fault for every page each time: the PDF writer compresses each card's page with
// buffers of that size made afresh, so a 100-card print spent most of its time in the kernel handing
// the same pages out again. From this call on, up to 2 MiB stay free at the top for reuse, and a block of
// 256 KiB or more is mapped on its own and unmapped when freed. Left to itself the allocator would raise
// both marks as it went (the first time it frees a mapped block, to that block's size and twice that);
// taking such blocks from the heap, or holding more back, leaves a full book's start megabytes higher at
// its peak.
// Called once, first thing in the process; a no-op where the allocator has no such settings.
void keepFreedMemoryForReuse();

}  // namespace kb
