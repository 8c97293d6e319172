// The text search and the duplicate-address search over the book's URL items.
#pragma once

#include "core/store/BookModel.h"

#include <QLocale>
#include <QString>

#include <span>
#include <string_view>
#include <vector>

// Finding URL items in the book: by a text in their titles, addresses and
// remarks, and by addresses that are the same once their scheme, a "www." and
// a trailing slash are disregarded. Nothing here knows the views; the main
// window walks its folder tree and shows what these answer.

// Which texts of an item the search looks in.
struct SearchFields
{
    bool bTitle = true;
    bool bAddress = true;
    bool bRemark = true;
};

// A text looked for in items: both sides are upper-cased with the rules of the
// user's locale, then searched plainly.
class TextSearch
{
public:
    TextSearch(const QString& text, SearchFields fields);

    // Whether one of the chosen texts of the item contains the search text.
    bool Matches(const URLITEM_T& item) const;

    // Calls found(index) for each of `items` that matches, in order. The
    // records and texts of the items a few places ahead are asked for while
    // one is matched, as they lie scattered over the book's memory.
    template <typename Found>
    void ForEachMatch(std::span<URLITEM_T* const> items, Found found) const
    {
        constexpr size_t TextsAhead = 4;
        constexpr size_t RecordsAhead = 2 * TextsAhead;
        for (size_t i = 0; i < items.size(); ++i) {
            if (i + RecordsAhead < items.size())
                __builtin_prefetch(items[i + RecordsAhead]);
            if (i + TextsAhead < items.size())
                PrefetchTexts(*items[i + TextsAhead]);
            if (Matches(*items[i]))
                found(i);
        }
    }

private:
    void PrefetchTexts(const URLITEM_T& item) const;
    bool Contains(std::string_view ansiText) const;
    QString ToUpper(const QString& text) const;

    QLocale m_locale;
    bool m_bDefaultCasing; // the locale has no casing rules of its own
    bool m_bAsciiShortcut; // ASCII texts may skip the upper-casing
    bool m_bUtf8; // the stored texts are UTF-8
    QString m_upperText;
    std::string m_foldedText; // the upper-cased search text in ASCII lower case, when it is ASCII
    SearchFields m_fields;
    bool m_bAsciiText = false; // the upper-cased search text is ASCII
    bool m_bFoldedHoldsQuestionMark = false; // what a malformed byte is read as
};

// Whether the upper case of a character other than ASCII holds an ASCII
// character (U+00DF sharp s gives "SS", U+FB01 the ligature fi gives "FI"). A
// text without such characters holds an ASCII search text after upper-casing
// exactly where its own ASCII characters do, whatever the case.
bool UpperCaseHoldsAscii(char32_t character);

// One entry of a duplicate search: an item of the book and the path ("\A\B")
// of the folder holding it. The item is not owned.
struct URLDUP_T
{
    URLITEM_T* pItem = nullptr;
    QString strFolderPath;
};

// The address as duplicates are told: without one leading "http://www.",
// "https://www.", "https://", "http://" or "www." (tested in that order,
// case-sensitive) and without one trailing "/".
QString NormalizedAddress(const QString& address);

// Negative, zero or positive as a's normalised address sorts before, level
// with or after b's: an empty one first, the rest by the user's locale with
// case ignored. Zero means duplicates.
int CompareURLDup(const URLDUP_T* a, const URLDUP_T* b);

// Every entry that has a duplicate, in CompareURLDup order: each run of equal
// addresses whole, the runs one after the other. Entries of a run keep their
// order in `entries`.
std::vector<const URLDUP_T*> ListDuplicates(const std::vector<URLDUP_T>& entries);
