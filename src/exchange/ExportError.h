#pragma once

#include <stdexcept>

// Raised by the export writers when a file or folder cannot be written; the
// text names the file and the reason, ready to show.
class ExportError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};
