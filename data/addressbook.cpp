#include "addressbook.h"

#include "data/fileops.h"

namespace kb {

bool AddressBook::readRecord(int n, AddressRecord& rec) {
    if (!datafile || n < 1 || n > reccount) return false;
    // Read into the stack and unpacked into rec's own buffers: a record read again and again (a load,
    // a search) costs no allocation.
    char bytes[kRecordLength];
    if (datafile->recordLength() != kRecordLength || !datafile->read(n, bytes)) return false;
    rec.assign(bytes);
    return true;
}

bool AddressBook::readEntryFields(int n, AddressRecord& rec, bool withAddr) {
    if (!datafile || n < 1 || n > reccount || datafile->recordLength() != kRecordLength) return false;
    char mark[2];
    auto field = [&](int offset, int size, QByteArray& to) {
        to.resize(size);
        return datafile->readPart(n, offset, size, to.data());
    };
    if (!datafile->readPart(n, 0, 2, mark) || !field(kNameOffset, kNameSize, rec.name) ||
        (withAddr && !field(kAddrOffset, kAddrSize, rec.addr)))
        return false;
    rec.delmark = readLe16(mark);
    return true;
}

bool AddressBook::writeRecord(int n, const AddressRecord& rec) {
    if (!datafile || n < 1 || n > reccount + 1) return false;
    if (datafile->write(n, rec.pack())) return true;
    // A record that did not reach the disk (full, read-only, failing) is never passed over in silence.
    fileerrors(seams, failureFromErrno(datafile->lastErrno()));
    return false;
}

void readselection(AddressBook& ab, const ListBox& list) {
    ab.selidx = list.selectedIndices(list.count());
}

QByteArray mainEntryText(const AddressRecord& rec) {
    return displayform(rec.name, ListForm);
}

QByteArray sideEntryText(const AddressRecord& rec) {
    return displayform(rec.name, ListForm) + "/ " + displayform(rec.addr, ListForm);
}

}  // namespace kb
