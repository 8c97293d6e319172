// The peer of the program's start: a process that reads one data file with
// Boost's own text archive, and nothing else, then prints its peak memory.

#include "ChildProcess.h"
#include "CrLfBuffers.h"
#include "common/BoostBookSerialization.h"

#include <boost/archive/text_iarchive.hpp>
#include <istream>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    CrLfReadBuffer buffer(argv[1]);
    std::istream stream(&buffer);
    auto* book = new BoostBook; // left for the end of the process, as a program's book is
    boost::archive::text_iarchive archive(stream);
    archive >> *book;
    PrintPeak();
    return book->lstFolders.empty() ? 1 : 0;
}
