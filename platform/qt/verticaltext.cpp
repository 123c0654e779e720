/*
 * Turns the bytes of a font's GSUB table into a map from horizontal to vertical glyphs, and
 * answers small questions about how a character or an em box lies on a vertical line.
 * substitutions drives the table walk: scripts give feature indices, features give lookup indices,
 * and lookups give glyph pairs that are chained into one map. The helpers share one Table, whose
 * damage flag and step budget cover the whole walk, so a bad read deep inside empties the final
 * result. Offsets in the table are relative to the structure that holds them, hence the base
 * positions passed from helper to helper.
 */
#include "verticaltext.h"

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

namespace kb::vertical {

namespace {

// Big-endian reads that give 0 outside the table and mark it damaged; the caller throws away what a
// damaged table gave. Every loop step spends from a budget far beyond what a real font needs, so a table
// whose offsets point back into itself cannot keep the printer busy.
struct Table {
    // A reference, not a copy: the byte array must outlive the Table. The two fields below are
    // mutable so that const reads can still record damage and spend steps.
    const QByteArray& data;
    mutable bool damaged = false;
    mutable qint64 budget = qint64(1) << 20;

    // False once the table is damaged or the budget is spent: the loop stops.
    bool step() const {
        // Running out of budget counts as damage, so the caller gets an empty map rather than a
        // half-read one.
        if (--budget < 0) damaged = true;
        return !damaged;
    }

    quint32 u16(qint64 at) const {
        if (at < 0 || at + 2 > data.size()) {
            damaged = true;
            return 0;
        }
        // Without the quint8 casts a byte such as 0x81 could be sign-extended where char is signed
        // and spoil the upper bits.
        return (quint32(quint8(data[at])) << 8) | quint8(data[at + 1]);
    }
    quint32 u32(qint64 at) const { return (u16(at) << 16) | u16(at + 2); }
    QByteArray tag(qint64 at) const {
        if (at < 0 || at + 4 > data.size()) {
            damaged = true;
            return {};
        }
        return data.mid(at, 4);
    }
};

using GlyphMap = QHash<quint32, quint32>;

// The glyphs of a coverage table in coverage-index order.
std::vector<quint32> coverage(const Table& t, qint64 at) {
    // Position in the result is the coverage index, which format 2 substitutions use to find their
    // substitute. Positions no range fills hold 0xFFFFFFFF, which callers skip by testing for g <=
    // 0xFFFF.
    std::vector<quint32> glyphs;
    const quint32 format = t.u16(at);
    const quint32 count = t.u16(at + 2);
    if (format == 1) {
        for (quint32 i = 0; i < count && t.step(); ++i) glyphs.push_back(t.u16(at + 4 + 2 * i));
    } else if (format == 2) {
        for (quint32 i = 0; i < count && t.step(); ++i) {
            const qint64 range = at + 4 + 6 * qint64(i);
            const quint32 first = t.u16(range), last = t.u16(range + 2), index = t.u16(range + 4);
            // A range of glyphs 100 to 102 with start index 5 fills positions 5 to 7. The bound on
            // the index keeps the vector at 65536 entries or fewer, whatever the range claims.
            for (quint32 g = first; g <= last && index + (g - first) < 0x10000 && t.step(); ++g) {
                const quint32 k = index + (g - first);
                if (glyphs.size() <= k) glyphs.resize(k + 1, 0xFFFFFFFF);
                glyphs[k] = g;
            }
        }
    }
    return glyphs;
}

// One single-substitution subtable; a glyph an earlier subtable of the lookup covered keeps that one.
void singleSubstitution(const Table& t, qint64 at, GlyphMap& lookup) {
    const quint32 format = t.u16(at);
    const std::vector<quint32> covered = coverage(t, at + t.u16(at + 2));
    if (format == 1) {
        // The delta is added modulo 65536, so a negative shift works unsigned: glyph 10 with delta
        // 0xFFFE becomes 8.
        const quint32 delta = t.u16(at + 4);
        for (quint32 g : covered)
            if (g <= 0xFFFF && !lookup.contains(g)) lookup.insert(g, (g + delta) & 0xFFFF);
    } else if (format == 2) {
        const quint32 count = t.u16(at + 4);
        for (quint32 k = 0; k < covered.size() && k < count && t.step(); ++k) {
            const quint32 g = covered[k];
            if (g <= 0xFFFF && !lookup.contains(g)) lookup.insert(g, t.u16(at + 6 + 2 * qint64(k)));
        }
    }
}

GlyphMap lookupAt(const Table& t, qint64 at) {
    GlyphMap lookup;
    const quint32 type = t.u16(at);
    const quint32 subtables = t.u16(at + 4);
    for (quint32 i = 0; i < subtables && t.step(); ++i) {
        // Subtables are visited in table order, which is what lets the first one covering a glyph
        // win.
        const qint64 sub = at + t.u16(at + 6 + 2 * qint64(i));
        if (type == 1) {
            singleSubstitution(t, sub, lookup);
        } else if (type == 7 && t.u16(sub) == 1 && t.u16(sub + 2) == 1) {
            // An extension subtable only points to the real one, with a 32-bit offset counted from
            // the extension itself, not from the lookup.
            singleSubstitution(t, sub + t.u32(sub + 4), lookup);
        }
    }
    return lookup;
}

// Indices into the feature list that the Japanese scripts name, in any of their language systems.
std::vector<quint32> scriptFeatures(const Table& t, qint64 scriptList) {
    std::vector<quint32> features;
    auto langSys = [&](qint64 at) {
        const quint32 required = t.u16(at + 2);
        // 0xFFFF means that the language system has no required feature.
        if (required != 0xFFFF) features.push_back(required);
        const quint32 count = t.u16(at + 4);
        for (quint32 i = 0; i < count && t.step(); ++i) features.push_back(t.u16(at + 6 + 2 * qint64(i)));
    };
    const quint32 scripts = t.u16(scriptList);
    for (quint32 i = 0; i < scripts && t.step(); ++i) {
        const qint64 record = scriptList + 2 + 6 * qint64(i);
        const QByteArray tag = t.tag(record);
        if (tag != "kana" && tag != "hani" && tag != "DFLT") continue;
        const qint64 script = scriptList + t.u16(record + 4);
        // An offset of 0 means that the script has no default language system; following it would
        // read the script's own header as one.
        if (const quint32 def = t.u16(script)) langSys(script + def);
        const quint32 languages = t.u16(script + 2);
        for (quint32 k = 0; k < languages && t.step(); ++k)
            langSys(script + t.u16(script + 4 + 6 * qint64(k) + 4));
    }
    return features;
}

}  // namespace

QHash<quint32, quint32> substitutions(const QByteArray& gsub) {
    const Table t{gsub, false};
    // An empty table also leaves here, since a read past the end gives 0.
    if (t.u16(0) != 1) return {};
    const qint64 scriptList = t.u16(4), featureList = t.u16(6), lookupList = t.u16(8);
    const quint32 featureCount = t.u16(featureList);

    std::vector<quint32> candidates = scriptFeatures(t, scriptList);
    if (candidates.empty())
        for (quint32 i = 0; i < featureCount; ++i) candidates.push_back(i);
    // Several scripts and languages often name the same feature, so repeats are dropped before the
    // search.
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());

    std::vector<quint32> lookups;
    for (const char* wanted : {"vert", "vrt2"}) {
        for (quint32 f : candidates) {
            if (f >= featureCount || !t.step()) continue;
            const qint64 record = featureList + 2 + 6 * qint64(f);
            if (t.tag(record) != wanted) continue;
            const qint64 feature = featureList + t.u16(record + 4);
            const quint32 count = t.u16(feature + 2);
            for (quint32 i = 0; i < count && t.step(); ++i)
                lookups.push_back(t.u16(feature + 4 + 2 * qint64(i)));
        }
        // 'vrt2' is tried only when 'vert' yielded no lookups; the two are never mixed.
        if (!lookups.empty()) break;
    }
    // The lookups apply in the order of the lookup list, each once, whichever feature named them.
    std::sort(lookups.begin(), lookups.end());
    lookups.erase(std::unique(lookups.begin(), lookups.end()), lookups.end());

    GlyphMap result;
    const quint32 lookupCount = t.u16(lookupList);
    for (quint32 index : lookups) {
        if (t.damaged) return {};
        // An index past the lookup list is skipped without marking the table damaged, so the other
        // lookups still count.
        if (index >= lookupCount) continue;
        const GlyphMap lookup = lookupAt(t, lookupList + t.u16(lookupList + 2 + 2 * qint64(index)));
        // Earlier results go through this lookup before its own pairs are added. If 5 already
        // gives 9 and this lookup turns 9 into 12, then 5 gives 12, and 9 gets its own entry
        // below. Adding first would send new pairs through the same lookup twice.
        for (auto it = result.begin(); it != result.end() && t.step(); ++it)
            it.value() = lookup.value(it.value(), it.value());
        for (auto it = lookup.cbegin(); it != lookup.cend(); ++it)
            if (!result.contains(it.key())) result.insert(it.key(), it.value());
    }
    // Catches damage met in the last lookup, which the check at the top of the loop cannot see.
    if (t.damaged) return {};
    // Pairs that end where they began are removed, so a key in the map always means a different
    // glyph.
    for (auto it = result.begin(); it != result.end();) {
        if (it.key() == it.value())
            it = result.erase(it);
        else
            ++it;
    }
    return result;
}

bool isHalfWidth(char32_t c) {
    return c < 0x80 || (c >= 0xFF61 && c <= 0xFF9F);
}

bool isSideways(char32_t c) {
    // Unicode's VerticalOrientation data, the R and Tr ranges of the Latin-1, Greek, Cyrillic, General
    // Punctuation, Letterlike Symbols, Arrows, Mathematical Operators, Box Drawing, CJK Symbols and
    // Halfwidth and Fullwidth Forms blocks.
    static constexpr std::pair<char32_t, char32_t> ranges[] = {
        {0x00A0, 0x00A6}, {0x00A8, 0x00A8}, {0x00AA, 0x00AD}, {0x00AF, 0x00B0}, {0x00B2, 0x00BB},
        {0x00BF, 0x00D6}, {0x00D8, 0x00F6}, {0x00F8, 0x00FF}, {0x0370, 0x04FF}, {0x2000, 0x2015},
        {0x2017, 0x201F}, {0x2022, 0x202F}, {0x2032, 0x203A}, {0x203D, 0x2041}, {0x2043, 0x2046},
        {0x204A, 0x2050}, {0x2052, 0x2064}, {0x2066, 0x206F}, {0x2102, 0x2102}, {0x210A, 0x210E},
        {0x2110, 0x2112}, {0x2115, 0x2115}, {0x2118, 0x211D}, {0x2124, 0x2124}, {0x2126, 0x2126},
        {0x2128, 0x2128}, {0x212A, 0x212D}, {0x212F, 0x2134}, {0x2140, 0x2144}, {0x214B, 0x214B},
        {0x214E, 0x214E}, {0x2190, 0x221D}, {0x221F, 0x2233}, {0x2236, 0x22FF}, {0x2500, 0x257F},
        {0x3008, 0x3011}, {0x3014, 0x301F}, {0x3030, 0x3030}, {0x30FC, 0x30FC}, {0xFF00, 0xFF00},
        {0xFF08, 0xFF09}, {0xFF0D, 0xFF0D}, {0xFF1A, 0xFF1E}, {0xFF3B, 0xFF3B}, {0xFF3D, 0xFF3D},
        {0xFF3F, 0xFF3F}, {0xFF5B, 0xFF60}, {0xFFE3, 0xFFE3}, {0xFFE8, 0xFFEF},
    };
    // Finds the first range starting after c, so only the range before it can hold c. This needs
    // the ranges sorted and disjoint. For 0x2016 the candidate is 0x2000 to 0x2015, which ends too
    // early, so the answer is false.
    const auto* it = std::upper_bound(std::begin(ranges), std::end(ranges), c,
                                      [](char32_t v, const auto& r) { return v < r.first; });
    // A character below 0x00A0 has no range before it, and the first test keeps std::prev from
    // stepping off the array.
    return it != std::begin(ranges) && c <= std::prev(it)->second;
}

double emBoxCentre(const QRawFont& font) {
    const QByteArray os2 = font.fontTable("OS/2");
    const Table t{os2, false};
    const double unitsPerEm = font.unitsPerEm();
    // The descender is the two bytes at 70, so 72 bytes are the least that hold both values.
    if (os2.size() >= 72 && unitsPerEm > 0) {
        const int ascender = qint16(t.u16(68)), descender = qint16(t.u16(70));
        // The descender is signed and usually negative: 880 and -120 at 1000 units per em span
        // exactly one em and give 760 / 2 / 1000 = 0.38.
        if (ascender - descender == qRound(unitsPerEm)) return (ascender + descender) / 2.0 / unitsPerEm;
    }
    return 0.38;
}

}  // namespace kb::vertical
