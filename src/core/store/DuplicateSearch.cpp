// The duplicate search: addresses of printable ASCII grouped by their
// collation weights in a hash table, the rest sorted by the collator, and the
// runs of equal addresses listed in collation order.
#include "core/store/DuplicateSearch.h"

#include "core/platform/CodePage.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace {

constexpr std::uint64_t EachByte = 0x0101010101010101;
constexpr std::uint64_t HighBits = 0x8080808080808080;

bool isPrintableAscii(unsigned char c)
{
    return c >= 0x20 && c < 0x7f;
}

bool isPrintableAscii(const QString& text)
{
    return std::all_of(text.begin(), text.end(),
                       [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7f; });
}

// For printable ASCII, a hash of its bytes with ASCII letters lower-cased;
// none for any other bytes. Eight bytes at a time.
std::optional<std::uint64_t> printableFoldedHash(std::string_view text)
{
    const auto below = [](std::uint64_t word, unsigned char bound) { // some byte < bound
        return ((word - EachByte * bound) & ~word & HighBits) != 0;
    };
    const auto above = [](std::uint64_t word, unsigned char bound) { // some byte > bound
        return (((word & ~HighBits) + EachByte * (127 - bound)) | word) & HighBits;
    };
    std::uint64_t hash = text.size() * 0x9e3779b97f4a7c15;
    for (size_t at = 0; at < text.size(); at += 8) {
        std::uint64_t word = 0x2020202020202020; // blanks after the end
        std::memcpy(&word, text.data() + at, std::min<size_t>(8, text.size() - at));
        if (below(word, 0x20) || above(word, 0x7e))
            return std::nullopt;
        const std::uint64_t atLeastA = word + EachByte * (0x80 - 'A');
        const std::uint64_t beyondZ = word + EachByte * (0x7f - 'Z');
        word |= ((atLeastA ^ beyondZ) & HighBits) >> 2;
        hash = (hash ^ word) * 0xff51afd7ed558ccd;
        hash ^= hash >> 29;
    }
    return hash;
}

constexpr std::array<std::string_view, 5> AddressPrefixes {"http://www.", "https://www.", "https://",
                                                           "http://", "www."};

// NormalizedAddress on the bytes of an address, for those of printable ASCII.
std::string_view normalizedBytes(std::string_view address)
{
    for (const std::string_view prefix : AddressPrefixes) {
        if (address.starts_with(prefix)) {
            address.remove_prefix(prefix.size());
            break;
        }
    }
    if (address.ends_with('/'))
        address.remove_suffix(1);
    return address;
}

QString entryAddress(const URLDUP_T& entry)
{
    return NormalizedAddress(FromAnsi(entry.pItem->strAddress));
}

// How the user's locale tells normalised addresses apart: the plain C locale
// compares them case-folded, any other through its collator with case
// ignored. Most addresses are printable ASCII, and most collations weigh each
// such character on its own; the duplicate search then groups them by their
// bytes without asking the collator about each.
class AddressCollation
{
public:
    explicit AddressCollation(const QLocale& locale)
        : m_locale(locale)
        , m_bPlainC(locale.language() == QLocale::C)
        , m_bAsciiBytes(CodePage::SystemKeepsAscii())
    {
        m_collator.setLocale(locale);
        m_collator.setCaseSensitivity(Qt::CaseInsensitive);
        m_bWeights = m_bPlainC ? WeighFolded() : WeighByCollator();
    }

    const QLocale& locale() const { return m_locale; }
    bool plainC() const { return m_bPlainC; }

    // Negative, zero or positive as a sorts before, level with or after b.
    int compare(const QString& a, const QString& b) const
    {
        if (m_bPlainC)
            return a.toCaseFolded().compare(b.toCaseFolded());
        return m_collator.compare(a, b);
    }

    // The keys that order addresses without weights: compare() as sort keys.
    QString foldedKey(const QString& address) const { return address.toCaseFolded(); }
    QCollatorSortKey sortKey(const QString& address) const { return m_collator.sortKey(address); }

    // Whether printable ASCII has weights: texts of it then compare as the
    // sequences of their characters' weights do, a shorter one first.
    bool hasWeights() const { return m_bWeights; }
    unsigned char weight(char c) const { return m_weights[static_cast<unsigned char>(c) & 0x7f]; }

    // For a key of printable ASCII bytes, read as such, a hash that is equal
    // for keys of equal weights; none for other keys.
    std::optional<std::uint64_t> WeighedHash(std::string_view key) const
    {
        if (!m_bWeights || !m_bAsciiBytes)
            return std::nullopt;
        return printableFoldedHash(key);
    }

    // A text of printable ASCII level with `address`, put together character
    // by character from equals of its characters; none when a character has
    // none.
    std::optional<std::string> AsciiEquivalent(const QString& address) const
    {
        if (m_bPlainC) {
            const QString folded = address.toCaseFolded();
            if (!isPrintableAscii(folded))
                return std::nullopt;
            return folded.toStdString();
        }
        std::string ascii;
        for (const char32_t code : address.normalized(QString::NormalizationForm_C).toUcs4()) {
            if (code < 0x80 && isPrintableAscii(static_cast<unsigned char>(code))) {
                ascii += static_cast<char>(code);
                continue;
            }
            const std::optional<std::string>& equal = EquivalentOf(code);
            if (!equal)
                return std::nullopt;
            ascii += *equal;
        }
        return ascii;
    }

private:
    // Whether the collator ignores the whole text. (Its comparison puts any
    // text after an empty one.)
    bool ignores(const QString& text) const
    {
        return m_collator.sortKey(text).compare(m_collator.sortKey(QString())) == 0;
    }

    // Case-folded ASCII orders by its folded bytes.
    bool WeighFolded()
    {
        for (int c = 0x20; c < 0x7f; ++c)
            m_weights[c] = CodePage::LowerAscii(static_cast<unsigned char>(c));
        return true;
    }

    // Weighs printable ASCII by the collator, then checks that every text of
    // one or two such characters compares as its weights do: that rules out
    // the collations that join letters (Danish "aa", Czech "ch", Hungarian
    // "cs") or equate letters that case folding keeps apart.
    bool WeighByCollator()
    {
        const auto text = [](char c) {
            return QString(QLatin1Char(c));
        };
        std::vector<char> characters;
        for (char c = ' '; c < '\x7f'; ++c)
            characters.push_back(c);
        if (std::any_of(characters.begin(), characters.end(), [&](char c) { return ignores(text(c)); }))
            return false;
        std::stable_sort(characters.begin(), characters.end(),
                         [&](char a, char b) { return compare(text(a), text(b)) < 0; });
        unsigned char next = 0;
        for (size_t i = 0; i < characters.size(); ++i) {
            const char c = characters[i];
            if (i == 0 || compare(text(characters[i - 1]), text(c)) != 0)
                ++next;
            else if (CodePage::LowerAscii(static_cast<unsigned char>(characters[i - 1]))
                     != CodePage::LowerAscii(static_cast<unsigned char>(c)))
                return false;
            m_weights[static_cast<unsigned char>(c)] = next;
        }

        std::vector<std::pair<std::array<unsigned char, 2>, QString>> texts;
        for (const char first : characters) {
            texts.push_back({{weight(first), 0}, text(first)});
            for (const char second : characters)
                texts.push_back({{weight(first), weight(second)}, text(first) + text(second)});
        }
        std::sort(texts.begin(), texts.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (size_t i = 1; i < texts.size(); ++i) {
            const int order = compare(texts[i - 1].second, texts[i].second);
            if (texts[i - 1].first == texts[i].first ? order != 0 : order >= 0)
                return false;
        }
        m_shortTexts.reserve(texts.size());
        for (auto& weighed : texts)
            m_shortTexts.push_back(std::move(weighed.second));
        return true;
    }

    // An ASCII text level with one character that is not printable ASCII: an
    // empty one for a character the collator ignores, else one of one or two
    // characters, or the character's compatibility form.
    const std::optional<std::string>& EquivalentOf(char32_t code) const
    {
        const auto known = m_equivalents.find(code);
        if (known != m_equivalents.end())
            return known->second;
        const QString character = QStringView(QChar::fromUcs4(code)).toString();
        std::optional<std::string> equal;
        if (ignores(character)) {
            equal.emplace();
        } else {
            const auto at
                = std::lower_bound(m_shortTexts.begin(), m_shortTexts.end(), character,
                                   [&](const QString& a, const QString& b) { return compare(a, b) < 0; });
            const QString compatible = character.normalized(QString::NormalizationForm_KD);
            if (at != m_shortTexts.end() && compare(*at, character) == 0)
                equal = at->toStdString();
            else if (compatible.size() > 2 && isPrintableAscii(compatible)
                     && compare(compatible, character) == 0)
                equal = compatible.toStdString();
        }
        return m_equivalents.emplace(code, std::move(equal)).first->second;
    }

    QLocale m_locale;
    bool m_bPlainC;
    bool m_bAsciiBytes;
    QCollator m_collator;
    bool m_bWeights = false;
    std::array<unsigned char, 128> m_weights {};
    std::vector<QString> m_shortTexts; // printable ASCII of one or two characters, in collation order
    mutable std::unordered_map<char32_t, std::optional<std::string>> m_equivalents;
};

// The collation of the default locale, which tests may change.
const AddressCollation& addressCollation()
{
    static std::unique_ptr<AddressCollation> collation;
    if (!collation || collation->locale() != QLocale())
        collation = std::make_unique<AddressCollation>(QLocale());
    return *collation;
}

// Every duplicate group of one search. Entries with equal keys are chained
// through `next` from the latest one, which the hash table holds; a chain
// holding more than one entry is a run. Runs are put in book order when
// listed.
class DuplicateGroups
{
public:
    DuplicateGroups(const std::vector<URLDUP_T>& entries, const AddressCollation& collation)
        : m_entries(entries)
        , m_collation(collation)
        , m_next(entries.size(), None)
    { }

    std::vector<const URLDUP_T*> List()
    {
        std::vector<std::uint32_t> exact;
        if (m_collation.hasWeights())
            GroupByWeights(exact);
        else
            for (size_t i = 0; i < m_entries.size(); ++i)
                exact.push_back(static_cast<std::uint32_t>(i));
        std::vector<Run> runs = SortedWeighedRuns();
        AddExactClasses(runs, exact);

        std::vector<const URLDUP_T*> listed;
        listed.reserve(m_inRuns + exact.size());
        std::vector<std::uint32_t> members;
        for (const Run& run : runs) {
            members.clear();
            for (std::uint32_t i = run.latest; i != None; i = m_next[i])
                members.push_back(i);
            if (members.size() < 2)
                continue;
            std::sort(members.begin(), members.end());
            for (const std::uint32_t i : members)
                listed.push_back(&m_entries[i]);
        }
        return listed;
    }

private:
    static constexpr std::uint32_t None = UINT32_MAX;

    // A chain of equal entries, and whether their address is non-empty
    // (an empty one sorts first).
    struct Run
    {
        std::uint32_t latest;
        bool bNonEmpty;
    };

    struct TableSlot
    {
        std::uint32_t latest = None;
        std::uint32_t hash = 0; // high half of the hash, the lowest bit set for a run
    };

    void Add(TableSlot& slot, std::uint32_t index)
    {
        if (slot.latest != None) {
            m_inRuns += (slot.hash & 1) ? 1 : 2;
            m_runs += (slot.hash & 1) ? 0 : 1;
            slot.hash |= 1;
        }
        m_next[index] = slot.latest;
        slot.latest = index;
    }

    // Adds an entry to the chain ending at `latest`; returns the new end.
    std::uint32_t Chain(std::uint32_t latest, std::uint32_t index)
    {
        m_next[index] = latest;
        return index;
    }

    // The weighed key of an entry and whether its address is non-empty.
    std::pair<bool, std::string_view> KeyOf(std::uint32_t index) const
    {
        if (!m_widenedKeys.empty()) {
            const auto widened = m_widenedKeys.find(index);
            if (widened != m_widenedKeys.end())
                return widened->second;
        }
        const std::string_view key = normalizedBytes(m_entries[index].pItem->strAddress);
        return {!key.empty(), key};
    }

    bool SameWeights(std::string_view a, std::string_view b) const
    {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) {
                   return m_collation.weight(x) == m_collation.weight(y);
               });
    }

    // The slot of the chain of entries with this key, empty when there is none.
    TableSlot& SlotFor(bool nonEmpty, std::string_view key, std::uint64_t hash)
    {
        if (!nonEmpty)
            hash = ~hash;
        const auto fragment = static_cast<std::uint32_t>(hash >> 32) & ~1u;
        size_t at = hash & (m_table.size() - 1);
        for (;; at = (at + 1) & (m_table.size() - 1)) {
            TableSlot& slot = m_table[at];
            if (slot.latest == None) {
                slot.hash = fragment;
                return slot;
            }
            if ((slot.hash & ~1u) == fragment) {
                const auto [slotNonEmpty, slotKey] = KeyOf(slot.latest);
                if (slotNonEmpty == nonEmpty && SameWeights(slotKey, key))
                    return slot;
            }
        }
    }

    // Groups the entries whose addresses are, or are level with, printable
    // ASCII by their weights; the rest go to `exact`.
    void GroupByWeights(std::vector<std::uint32_t>& exact)
    {
        size_t tableSize = 16;
        while (tableSize < 2 * m_entries.size())
            tableSize *= 2;
        m_table.assign(tableSize, TableSlot {});

        std::vector<std::uint32_t> widened;
        for (size_t i = 0; i < m_entries.size(); ++i) {
            const auto index = static_cast<std::uint32_t>(i);
            const std::string_view key = normalizedBytes(m_entries[i].pItem->strAddress);
            if (const std::optional<std::uint64_t> hash = m_collation.WeighedHash(key)) {
                Add(SlotFor(!key.empty(), key, *hash), index);
            } else {
                widened.push_back(index);
            }
        }
        // Equals found character by character join a chain only when the
        // collation finds them level with its latest entry.
        for (const std::uint32_t index : widened) {
            const QString address = entryAddress(m_entries[index]);
            std::optional<std::string> ascii = m_collation.AsciiEquivalent(address);
            if (!ascii) {
                exact.push_back(index);
                continue;
            }
            const std::string_view key = m_asciiKeys.emplace_back(std::move(*ascii));
            TableSlot& slot = SlotFor(!address.isEmpty(), key, *m_collation.WeighedHash(key));
            if (slot.latest == None
                || m_collation.compare(address, entryAddress(m_entries[slot.latest])) == 0) {
                m_widenedKeys.emplace(index, std::pair(!address.isEmpty(), key));
                Add(slot, index);
            } else {
                exact.push_back(index);
            }
        }
    }

    // The runs in order of their keys' weights. The weights are copied out
    // together: comparing keys in place would reach into the book's scattered
    // texts at every step of the sort.
    std::vector<Run> SortedWeighedRuns()
    {
        struct Ranked
        {
            std::uint64_t front; // the first eight weights, a zero for each missing one
            size_t restStart; // the weights after those, in `weights`
            size_t restSize;
            Run run;
        };
        std::vector<Ranked> ranked;
        ranked.reserve(m_runs);
        std::string weights;
        for (const TableSlot& slot : m_table) {
            if (slot.hash & 1) {
                const auto [nonEmpty, key] = KeyOf(slot.latest);
                std::uint64_t front = 0;
                for (size_t i = 0; i < 8; ++i)
                    front = (front << 8) | (i < key.size() ? m_collation.weight(key[i]) : 0);
                for (size_t i = 8; i < key.size(); ++i)
                    weights += static_cast<char>(m_collation.weight(key[i]));
                const size_t restSize = key.size() > 8 ? key.size() - 8 : 0;
                ranked.push_back({front, weights.size() - restSize, restSize, {slot.latest, nonEmpty}});
            }
        }
        const auto rest = [&](const Ranked& each) {
            return std::string_view(weights).substr(each.restStart, each.restSize);
        };
        std::sort(ranked.begin(), ranked.end(), [&](const Ranked& a, const Ranked& b) {
            if (a.run.bNonEmpty != b.run.bNonEmpty)
                return b.run.bNonEmpty;
            if (a.front != b.front)
                return a.front < b.front;
            return rest(a) < rest(b); // as unsigned bytes, a shorter one first
        });
        std::vector<Run> runs;
        runs.reserve(ranked.size());
        for (const Ranked& each : ranked)
            runs.push_back(each.run);
        return runs;
    }

    int CompareWithRun(bool nonEmpty, const QString& address, const Run& run) const
    {
        if (nonEmpty != run.bNonEmpty)
            return nonEmpty ? 1 : -1;
        return m_collation.compare(address, entryAddress(m_entries[run.latest]));
    }

    // Sorts the entries in `exact` by their collation keys, and puts each
    // class of equal ones into the runs: into a run it is level with, else at
    // its place.
    void AddExactClasses(std::vector<Run>& runs, const std::vector<std::uint32_t>& exact)
    {
        if (exact.empty())
            return;
        const std::vector<Run> classes = m_collation.plainC()
            ? ExactClasses<QString>(exact, [&](const QString& a) { return m_collation.foldedKey(a); })
            : ExactClasses<QCollatorSortKey>(exact, [&](const QString& a) { return m_collation.sortKey(a); });
        // Both lists are in collation order, so each class's place lies after
        // the one before it.
        std::vector<Run> merged;
        merged.reserve(runs.size() + classes.size());
        auto weighed = runs.begin();
        for (const Run& added : classes) {
            const QString address = entryAddress(m_entries[added.latest]);
            const auto place = std::partition_point(weighed, runs.end(), [&](const Run& run) {
                return CompareWithRun(added.bNonEmpty, address, run) > 0;
            });
            merged.insert(merged.end(), weighed, place);
            weighed = place;
            if (place != runs.end() && CompareWithRun(added.bNonEmpty, address, *place) == 0) {
                std::uint32_t last = added.latest;
                while (m_next[last] != None)
                    last = m_next[last];
                m_next[last] = place->latest;
                place->latest = added.latest;
            } else {
                merged.push_back(added);
            }
        }
        merged.insert(merged.end(), weighed, runs.end());
        runs = std::move(merged);
    }

    // The classes of equal entries among `indexes`, in collation order.
    template <typename Key, typename MakeKey>
    std::vector<Run> ExactClasses(const std::vector<std::uint32_t>& indexes, MakeKey makeKey)
    {
        struct Ranked
        {
            bool bNonEmpty;
            Key key;
            std::uint32_t index;
        };
        std::vector<Ranked> ranked;
        ranked.reserve(indexes.size());
        for (const std::uint32_t index : indexes) {
            const QString address = entryAddress(m_entries[index]);
            ranked.push_back({!address.isEmpty(), makeKey(address), index});
        }
        std::sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
            if (a.bNonEmpty != b.bNonEmpty)
                return b.bNonEmpty;
            return a.key.compare(b.key) < 0;
        });
        std::vector<Run> classes;
        for (size_t i = 0; i < ranked.size(); ++i) {
            const bool joins = i > 0 && ranked[i - 1].bNonEmpty == ranked[i].bNonEmpty
                && ranked[i - 1].key.compare(ranked[i].key) == 0;
            if (joins)
                classes.back().latest = Chain(classes.back().latest, ranked[i].index);
            else
                classes.push_back({Chain(None, ranked[i].index), ranked[i].bNonEmpty});
        }
        return classes;
    }

    const std::vector<URLDUP_T>& m_entries;
    const AddressCollation& m_collation;
    std::vector<std::uint32_t> m_next; // the entry before each in its chain
    std::vector<TableSlot> m_table; // open addressing on the weighed hash
    size_t m_runs = 0; // weighed chains of more than one entry
    size_t m_inRuns = 0; // entries in them
    std::deque<std::string> m_asciiKeys; // ASCII equals of widened addresses
    std::unordered_map<std::uint32_t, std::pair<bool, std::string_view>> m_widenedKeys;
};

} // namespace

QString NormalizedAddress(const QString& address)
{
    QStringView rest(address);
    for (const std::string_view prefix : AddressPrefixes) {
        if (rest.startsWith(QLatin1String(prefix.data(), static_cast<qsizetype>(prefix.size())))) {
            rest = rest.mid(static_cast<qsizetype>(prefix.size()));
            break;
        }
    }
    if (rest.endsWith(QLatin1Char('/')))
        rest.chop(1);
    return rest.toString();
}

int CompareURLDup(const URLDUP_T* a, const URLDUP_T* b)
{
    return addressCollation().compare(entryAddress(*a), entryAddress(*b));
}

std::vector<const URLDUP_T*> ListDuplicates(const std::vector<URLDUP_T>& entries)
{
    return DuplicateGroups(entries, addressCollation()).List();
}
