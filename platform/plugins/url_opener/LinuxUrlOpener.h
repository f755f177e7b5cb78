#pragma once

#include "platform/plugins/url_opener/UrlOpener.h"

namespace platform::plugins {

// Opens web addresses with the desktop's default browser (QDesktopServices,
// which asks xdg-open). Every other scheme is refused, so no link can start a
// local handler or open a local file.
class LinuxUrlOpener final : public UrlOpener
{
public:
    bool canOpen(const QUrl &url) const override;
    bool open(const QUrl &url) override;
};

} // namespace platform::plugins
