#pragma once

#include <QUrl>

#include <functional>

namespace qb::ui {

// Opens a web or mail address in the system's default program. Whether that
// worked is not looked at: a link that cannot be opened does nothing.
void openUrl(const QUrl& url);

// Tests install a handler that records the address instead of opening it; an
// empty handler restores the system's service.
using UrlHandler = std::function<void(const QUrl&)>;
void setUrlHandler(UrlHandler handler);

} // namespace qb::ui
