// The group file's head and member list, and the writer's bytes for what was read.
#include "data/datafiles.h"
#include "fuzzmain.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    kbfuzz::init(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = kbfuzz::bytesOf(data, size);
    const kb::GroupHead head = kb::parseGroupFile(bytes);
    if (head.parentname.size() > kb::kGroupHeadRecords) __builtin_trap();
    // Written back, the head and the members read the same again.
    const kb::GroupHead again = kb::parseGroupFile(kb::groupFileBytes(head.parentname, head.members));
    if (again.parentname != head.parentname || again.members != head.members) __builtin_trap();
    return 0;
}
