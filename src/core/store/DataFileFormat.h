// What the data file's reader and writer share: signature, versions, class ids, errors.
#pragma once

// What the data file's reader and writer share: a Boost.Serialization text
// archive of the book, every LF stored as CR LF.

#include <string_view>

namespace DataFileFormat {

inline constexpr std::string_view kSignature = "serialization::archive";
inline constexpr int kLibraryVersion = 5;
// Archives of library version 3 and below write no item version in collections.
inline constexpr int kLastVersionWithoutItemVersion = 3;

// The classes of a book. Each class is numbered at its first occurrence, and
// the structure of a book fixes that order, so these are also the class ids.
enum ClassKind : int
{
    kBookClass = 0,
    kFolderListClass = 1,
    kFolderClass = 2,
    kItemListClass = 3,
    kItemClass = 4,
    kClassCount = 5
};

inline constexpr const char* kStreamError = "stream error";
inline constexpr const char* kInvalidSignature = "invalid signature";
inline constexpr const char* kUnsupportedVersion = "unsupported version";
inline constexpr const char* kUnsupportedClassVersion = "unsupported class version";

} // namespace DataFileFormat
