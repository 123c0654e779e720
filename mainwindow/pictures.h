// The program's small pictures: the window icon, the card toolbar, the season stamps on the card and the
// drag icons of the side lists. All are painted here at their own pixel size, so the program ships no image
// files and every picture stays sharp at the size it is shown.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>

namespace kb::pictures {

// The card toolbar, in the order of its controls: Image1 0 to 3, then Image2 0 and 1 (Image2 i is
// PostalLookup + i).
enum ToolbarPicture { AlignRight, AlignCentre, AlignPlain, InsertTab, PostalLookup, PrintPreview };

// The two drag icons of the parent-list window and of the postal-code list: no drop here, drop allowed.
enum DragPicture { ListNoDrop, ListDrop, PostalNoDrop, PostalDrop };

inline constexpr QSize kToolbarSize{20, 20};  // 300 twips
inline constexpr QSize kSeasonSize{34, 34};   // 510 twips
inline constexpr QSize kDragSize{32, 32};

// A postcard with the red postal-code frames and a maple leaf, painted separately at 16, 32, 48 and
// 256 px so the small sizes keep only what still reads.
QIcon programIcon();

// Paints the pictures the first window shows, the toolbar and the stamp of the given season, which
// toolbar() and season() hand out from then on. Start-up paints them before the window is built, while the
// font database the window's first text waits for is still being read on another thread.
void paintForFirstWindow(int season);

// The season of a month as season() numbers them: March to May spring, June to August summer, September
// to November autumn, December to February winter.
int seasonOfMonth(int month);

// One toolbar button picture (a ToolbarPicture); a null pixmap for any other value.
QPixmap toolbar(int which);

// The season stamp: 1 spring (cherry blossom), 2 summer (morning glory), 3 autumn (maple leaf),
// 4 winter (plum blossom in snow); a null pixmap for any other value.
QPixmap season(int season);

QPixmap dragIcon(DragPicture which);

}  // namespace kb::pictures
