// Comparing two books in tests: where they first differ.
#pragma once

#include "core/store/BookModel.h"

#include <string>

// Where two books first differ in content (digest, names, order, items), or
// an empty text when they are equal.
std::string FirstDifference(const URLBOOK_T& expected, const URLBOOK_T& actual);
