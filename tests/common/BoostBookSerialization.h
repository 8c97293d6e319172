// The book's records declared to Boost.Serialization, as an independent peer.
#pragma once

// The book's records declared to Boost.Serialization, so Boost's own text
// archives can read and write the same books as an independent peer.

#include "core/store/BookModel.h"

#include <boost/serialization/string.hpp>
#include <boost/serialization/vector.hpp>

namespace boost::serialization {

template <class Archive>
void serialize(Archive& archive, URLITEM_T& item, const unsigned int)
{
    archive& item.strTitle& item.strAddress& item.strRemark;
}

template <class Archive>
void serialize(Archive& archive, URLFOLDER_T& folder, const unsigned int)
{
    archive& folder.strName& folder.lstFolders& folder.lstItems;
}

template <class Archive>
void serialize(Archive& archive, URLBOOK_T& book, const unsigned int)
{
    archive& book.strPwdHash& book.lstFolders;
}

} // namespace boost::serialization
