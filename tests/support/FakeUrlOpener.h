#pragma once

#include "platform/plugins/url_opener/UrlOpener.h"

#include <QList>
#include <QUrl>

namespace testsupport {

// Records what it is asked and opened instead of starting a browser. It can
// open what the real one can, unless told to refuse everything.
class FakeUrlOpener final : public platform::plugins::UrlOpener
{
public:
    bool canOpen(const QUrl &url) const override
    {
        asked.append(url);
        return !refuseAll && isWebAddress(url);
    }

    bool open(const QUrl &url) override
    {
        opened.append(url);
        return !refuseAll && isWebAddress(url);
    }

    bool refuseAll = false;
    mutable QList<QUrl> asked;
    QList<QUrl> opened;
};

} // namespace testsupport
