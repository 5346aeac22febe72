#pragma once

// The JSON reader's messages in the program's own words: its texts are
// English, the program's are Russian.

#include <QString>

#include <string>

namespace qb::tool {

// `what` of a parse error after its "[json.exception…] … column N: " prefix,
// or of another error of the reader after its "[json.exception…] " prefix.
// Any part not known is given as a plain "неверный JSON", never in English.
QString russianJsonError(const std::string& what);

} // namespace qb::tool
