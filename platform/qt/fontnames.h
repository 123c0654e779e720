// Face names as the user and the settings file give them, matched with the installed families. The font
// database names a family in the language of the locale (under ja_JP "IPA明朝" for IPAMincho), while a
// settings file holds whichever name it was written with: a face is found by any of its names.
#pragma once

#include <QString>

namespace kb::fontnames {

// The family of the font database that name denotes: the name itself when the database lists it, else a
// listed family equal to it apart from case, else the family it is another name of (the family names in
// other languages and the aliases the database knows). Empty when no installed family answers to it.
QString installedFamily(const QString& name);

// Whether the two names denote the same installed family. A leading "@" (the vertical variant) must be on
// both or on neither. Equal names are always the same face, installed or not.
bool sameFace(const QString& a, const QString& b);

}  // namespace kb::fontnames
