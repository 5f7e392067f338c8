#pragma once

#include <cstddef>

namespace Zarvek::Server {

// A hash table's buckets grow with it and never shrink. Once a table holds less than an
// eighth of what its buckets were sized for, it is rehashed to fit what it holds; below
// Smallest buckets it is left alone, since there is nothing worth handing back.
template <class Table> void ShrinkTable(Table& table) {
    constexpr std::size_t Smallest = 64;
    if (table.bucket_count() > Smallest && table.size() * 8 < table.bucket_count()) {
        table.rehash(0);
    }
}

} // namespace Zarvek::Server
