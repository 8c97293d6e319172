// Plain forms of the text search and the duplicate search, which the tests
// and the benchmarks hold the program's searches against.
#pragma once

#include "core/store/DuplicateSearch.h"
#include "core/store/TextSearch.h"

#include <QString>

#include <string_view>
#include <vector>

// Whether the stored text, widened from the system code page, holds `text`
// once both are upper-cased whole with the rules of the default locale.
bool ReferenceContains(std::string_view stored, const QString& text);

// Whether one of the chosen texts of the item holds `text`, as ReferenceContains says.
bool ReferenceMatches(const URLITEM_T& item, const QString& text, SearchFields fields);

// The duplicate search by its definition: every entry sorted by its
// normalised address (an empty one first, then by the default locale's
// collation with case ignored, in the plain C locale by the case-folded
// text), ties in the order of `entries`; then each run of equal neighbours
// listed whole.
std::vector<const URLDUP_T*> ReferenceDuplicates(const std::vector<URLDUP_T>& entries);
