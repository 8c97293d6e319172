// Lifelike generated books for tests and benchmarks.
#pragma once

#include "core/store/BookModel.h"

// A book of `items` URL items with lifelike texts: about one folder per 20
// items, nested up to five levels; titles around 40 bytes, addresses of 60 to
// 80, some non-ASCII (UTF-8) text, some empty strings and remarks with line
// breaks (CR LF, and now and then a lone LF or CR). The same seed gives the
// same book. The caller owns it: FreeFolders, then delete.
URLBOOK_T* GenerateBook(int items, unsigned seed);
