// Freed memory kept for reuse: the same few hundred kilobytes taken and freed again and again (as the PDF
// writer's compression buffers are, page after page) cost no new page faults, while a large block is
// still given back to the system when it is freed.
#include "platform/core/allocator.h"

#include <QFile>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdlib>
#include <vector>

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kOwnAllocator = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kOwnAllocator = true;
#else
constexpr bool kOwnAllocator = false;
#endif
#else
constexpr bool kOwnAllocator = false;
#endif

long faultsOfThisThread() {
    rusage r{};
    getrusage(RUSAGE_THREAD, &r);
    return r.ru_minflt;
}

// Resident size of the process in KiB.
long residentKiB() {
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QList<QByteArray> fields = f.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * 4 : -1;
}

// Writes every page of the block, in a way the compiler cannot drop as stores to memory about to be freed.
void writeThrough(void* block, size_t size) {
    volatile char* bytes = static_cast<char*>(block);
    for (size_t at = 0; at < size; at += 1024) bytes[at] = char(at >> 10);
}

// Four 64 KiB blocks taken, written through and freed: the buffers one page of a PDF is compressed with.
void takeAndFreeCompressionBuffers() {
    std::vector<void*> blocks;
    for (int i = 0; i < 4; ++i) {
        void* p = std::malloc(64 * 1024);
        writeThrough(p, 64 * 1024);
        blocks.push_back(p);
    }
    for (void* p : blocks) std::free(p);
}

}  // namespace

TEST(Allocator, FreedBuffersAreTakenAgainWithoutPageFaultsAndLargeBlocksGoBack) {
    if (kOwnAllocator) GTEST_SKIP() << "the sanitizer's allocator has settings of its own";
    kb::keepFreedMemoryForReuse();

    takeAndFreeCompressionBuffers();
    const long before = faultsOfThisThread();
    for (int round = 0; round < 100; ++round) takeAndFreeCompressionBuffers();
    // Given back to the system each time, they are faulted in again every round: thousands of faults.
    EXPECT_LT(faultsOfThisThread() - before, 64);

    const long held = residentKiB();
    auto* large = static_cast<char*>(std::malloc(32 << 20));
    ASSERT_NE(large, nullptr);
    writeThrough(large, 32 << 20);
    const long withLarge = residentKiB();
    std::free(large);
    const long after = residentKiB();
    ASSERT_GT(held, 0);
    EXPECT_GT(withLarge - held, 30 * 1024);
    EXPECT_LT(after - held, 2 * 1024);
}
