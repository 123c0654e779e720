// The settings file SUMIKADO.INI: what it holds and how it is read and written; its numbers go through
// the classic conversions of platform/core/numbers.h. Pure logic over bytes:
// the window code fills a Settings from its controls and applies one back.
#pragma once

#include "data/mru.h"
#include "platform/core/numbers.h"
#include "platform/core/textbox.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <optional>

namespace kb {

// The name of the settings file in the program's directory.
QString ininame();

// One [font] entry, and whether the file named it (an entry the file leaves out keeps the built-in font).
struct FontSetting {
    FontSpec font;
    bool set = false;
};

// The main window's top-left corner in twips.
struct WindowPosition {
    int left = 0;
    int top = 0;
    bool operator==(const WindowPosition&) const = default;
};

struct Settings {
    // Absent: the window stays where it was designed.
    std::optional<WindowPosition> position;
    // [myaddress]: the sender file (empty: none named) and the number of its entry in use.
    QString myadfile;
    int myadindex = 1;
    // [address]: the recent files, most recent first, with the list position each was left at.
    RecentFiles recent;
    // [font], letters a, n, c, s and v: the address, name and comment boxes, the sender editor's box and
    // the fifth entry, which is only carried from reading to writing.
    FontSetting address, name, comment, sender, vertical;
    // [option] 1 to 3: optstr[0] is option 1 (the preview layout), [1] option 2 (the "Today" tables'
    // directory), [2] option 3 (margins and print switches).
    std::array<QString, 3> optstr;
    // [option] 4: the vertical-writing switch.
    bool ivchk = false;
    // [option] 5: print the postal codes in the card's red boxes ("5=on"; written only when on, so a file
    // that never had it keeps its bytes).
    bool postalBoxes = false;
    // [option] 6 and 7: in vertical writing, digits as kanji numerals and half-width katakana as
    // full-width ("6=on", "7=on"; written only when on).
    bool kanjiDigits = false;
    bool fullKana = false;
    // [option] 8: the printer and paper chosen in the margin window ("8=NAME, 100, 148"; written only
    // when chosen).
    QString printer;
    // Check the members' postal codes before a group print, under the named key "postalcheck=on"
    // (written only when on; on in a settings file the program creates).
    bool checkPostal = false;
    // The automatic address layout and its options, under named keys written only when they differ
    // from a file that never had them: "autolayout=on" (absent: the fixed layout), "honorific=off"
    // (absent: 様 added), "tatechuyoko=off" (absent: two-digit runs side by side), "kanjitens=on"
    // (absent: kanji numerals digit by digit). A settings file made at the first start gets the
    // automatic layout on.
    bool autoLayout = false;
    bool honorific = true;
    bool tateChuYoko = true;
    bool kanjiTens = false;
};

// Reads the settings file's bytes (CP932, lines ending in CR LF, LF or CR, an optional UTF-8 byte-order
// mark first) over defaults: every value the
// file does not give, or gives in a form that cannot be read, keeps its value from defaults.
Settings inifileread(const QByteArray& bytes, Settings defaults);

// The settings file's bytes for settings (CP932, CR LF). A minimised window writes the fixed position
// "100, 50", since its own position then means nothing.
QByteArray inifilewrite(const Settings& settings, bool minimised);

// The settings file in inidir: its existing spelling when one matches without regard to case, else
// inidir + "SUMIKADO.INI".
QString settingsPath(const QString& inidir);

// Writes the settings file whole (temporary file renamed into place); empty on success, else the reason.
QString saveSettings(const QString& path, const QByteArray& bytes);

}  // namespace kb
