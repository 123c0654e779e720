// The check of one member's address against the postal-code dictionary: what is wrong with the postal
// code its first line holds (or the one it lacks), what the dictionary suggests, and the address with
// the suggested code put in.
#pragma once

#include "postal/core/dictionary.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace kb::postal {

enum class Problem {
    None,
    NotFound,      // the code is not in the dictionary
    Mismatch,      // the address does not begin with one of the code's districts
    MoreDetailed,  // the code stands for the whole city, and the address's district has its own
    Missing,       // no code, and the address's district has exactly one
};

// The message of a problem, as the check window lists it.
QString problemText(Problem problem);

struct District {
    QString code;  // "NNN-NNNN"
    QString address;
    bool operator==(const District&) const = default;
};

struct CheckResult {
    Problem problem = Problem::None;
    // The code the address holds, as "NNN-NNNN" (a code line the boxes cannot read: as it stands);
    // empty when it holds none.
    QString bookCode;
    // The districts of that code (for a code that does not fit the address).
    QList<District> codeDistricts;
    // The codes of the address's district, one district each (whatever the problem): several for a
    // district the dictionary splits (by block numbers, or a building by floors).
    QList<District> suggestions;
    // The code "修正" puts in: the suggestion, when there is a problem and exactly one suggestion.
    QString mendCode() const {
        return problem != Problem::None && suggestions.size() == 1 ? suggestions.front().code : QString();
    }
};

// address: the member's address as text, lines ending in CR LF (its box form, indents as blanks).
CheckResult checkAddress(const Dictionary& dictionary, const QString& address);

// The stored address (CP932, stored form) with its code line (or a line that looks like one) rewritten as
// "〒NNN-NNNN" (an indent the line had is kept), or, when its first line holds no code, that line put before
// it; the rest of the address is left byte for byte.
QByteArray mendedAddress(const QByteArray& stored, const QString& code);

}  // namespace kb::postal
