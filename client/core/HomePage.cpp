/*
 * Screens an address in two stages, absolute paths first and strictly parsed URLs second, and
 * returns nothing for whatever passes neither.
 */
#include "HomePage.h"

#include <QDir>

namespace homepage {

std::optional<QUrl> homePageUrl(const QString& address) {
    if (address.isEmpty()) return std::nullopt;
    // A bare absolute path is a local page.
    if (QDir::isAbsolutePath(address) && !address.contains(QStringLiteral("://")))
        return QUrl::fromLocalFile(address);
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid()) return std::nullopt;
    const QString scheme = url.scheme().toLower();
    // A web scheme without a host, as in "http:page", falls through to the refusal.
    if ((scheme == u"http" || scheme == u"https") && !url.host().isEmpty()) return url;
    if (scheme == u"file" && url.isLocalFile() && !url.toLocalFile().isEmpty()) return url;
    return std::nullopt;
}

}  // namespace homepage
