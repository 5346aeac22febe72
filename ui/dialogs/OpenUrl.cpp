/*
 * Passes each address to the installed handler, or to the desktop's own service when there is
 * none.
 */
#include "ui/dialogs/OpenUrl.h"

#include <QDesktopServices>

namespace qb::ui {

namespace {
UrlHandler& handler()
{
    static UrlHandler h;
    return h;
}
} // namespace

void setUrlHandler(UrlHandler h)
{
    handler() = std::move(h);
}

void openUrl(const QUrl& url)
{
    if (handler()) {
        handler()(url);
        return;
    }
    QDesktopServices::openUrl(url);
}

} // namespace qb::ui
