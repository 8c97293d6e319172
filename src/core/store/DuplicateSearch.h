// The duplicate-address search over the book's URL items.
#pragma once

#include "core/store/BookModel.h"

#include <QString>

#include <vector>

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
// case ignored (in the plain C locale, by the case-folded text). Zero means
// duplicates.
int CompareURLDup(const URLDUP_T* a, const URLDUP_T* b);

// Every entry that has a duplicate, in CompareURLDup order: each run of equal
// addresses whole, the runs one after the other. Entries of a run keep their
// order in `entries`.
std::vector<const URLDUP_T*> ListDuplicates(const std::vector<URLDUP_T>& entries);
