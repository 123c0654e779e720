// One address record as the bytes of a data file, for the tests that build data-file fixtures.
#pragma once

#include "data/record.h"

#include <QByteArray>

namespace kbtest {

inline QByteArray recordBytes(int16_t delmark, const QByteArray& name, const QByteArray& addr,
                              const QByteArray& comment, const char* date = "2001-02-03") {
    kb::AddressRecord r;
    r.delmark = delmark;
    r.set(kb::Field::LastChange, date);
    r.set(kb::Field::Name, name);
    r.set(kb::Field::Addr, addr);
    r.set(kb::Field::Comment, comment);
    return r.pack();
}

}  // namespace kbtest
