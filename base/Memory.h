#pragma once

#include <cstddef>

namespace qb {

// Maps every page of a fresh buffer in one call where the system can: a page
// fault per page costs a fresh process more than filling the buffer. Does
// nothing elsewhere.
void prefaultPages(void* data, std::size_t size);

} // namespace qb
