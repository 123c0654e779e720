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

// The installed face that stands in for a face that is not installed: fontconfig's best match for a face
// of its kind that covers Japanese ("sans-serif:lang=ja" for a Gothic face, "serif:lang=ja" for any
// other), as the desktop's font settings order them. Empty when no installed face covers Japanese. Asked
// of fontconfig once per kind.
QString japaneseFallback(const QString& face);

// Whether name reads as a Gothic (sans-serif) face rather than a Mincho (serif) one.
bool isGothicName(const QString& name);

}  // namespace kb::fontnames
