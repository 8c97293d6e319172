#pragma once

// The temporary folder of one benchmark run: made by the shared main of the
// benchmarks that write files, removed with everything in it when they end.

#include <QTemporaryDir>

QTemporaryDir& ScratchDir();
