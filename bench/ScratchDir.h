// The temporary folder of a benchmark run and the generated books in it.
#pragma once

// The temporary folder of one benchmark run: made by the shared main of the
// benchmarks that write files, removed with everything in it when they end;
// and the generated books written into it.

#include <QTemporaryDir>

#include <string>

QTemporaryDir& ScratchDir();

// The seed of every generated book, so that the benchmarks of one size meet
// the same book.
inline constexpr unsigned kBookSeed = 7;

// The data file of a generated book of `items` URL items in the scratch
// folder, written once per size by a child, so this process never holds the book.
std::string ScratchBookFile(int items);
