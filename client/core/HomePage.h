#pragma once
// The address the home-page button opens, as the build gives it. Only a web page
// (http, https) or a local file is opened; anything else could start another program.

#include <QString>
#include <QUrl>
#include <optional>

namespace homepage {

// The address to hand to the desktop, or nothing for an address that is refused.
std::optional<QUrl> homePageUrl(const QString& address);

}  // namespace homepage
