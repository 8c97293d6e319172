// The text search over the book's URL items.
#pragma once

#include "core/store/BookModel.h"

#include <QLocale>
#include <QString>

#include <span>
#include <string>
#include <string_view>

// Which texts of an item the search looks in.
struct SearchFields
{
    bool bTitle = true;
    bool bAddress = true;
    bool bRemark = true;
};

// A text looked for in items: both sides are upper-cased with the rules of the
// user's locale, then searched plainly. Nothing here knows the views; the
// main window walks its folder tree and shows what this answers.
class TextSearch
{
public:
    TextSearch(const QString& text, SearchFields fields);

    // Whether one of the chosen texts of the item contains the search text.
    bool Matches(const URLITEM_T& item) const;

    // Calls found(index) for each of `items` that matches, in order. The
    // records and texts of the items a few places ahead are asked for while
    // one is matched: they lie scattered over the book's memory, and waiting
    // for each in turn would take most of the search's time.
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
    bool m_bDefaultCasing; // the locale upper-cases as Unicode's default mapping does
    bool m_bAsciiShortcut; // ASCII in the stored bytes is read as ASCII, and upper-cases to ASCII
    bool m_bUtf8; // the stored texts are UTF-8
    QString m_upperText;
    SearchFields m_fields;
    bool m_bAsciiText = false; // the upper-cased search text is ASCII
    std::string m_foldedText; // then: in ASCII lower case
    mutable std::string m_folded; // a stored text as folded for the comparison, reused
};

// Whether the upper case of a character other than ASCII holds an ASCII
// character (U+00DF sharp s gives "SS", U+FB01 the ligature fi gives "FI").
bool UpperCaseHoldsAscii(char32_t character);
