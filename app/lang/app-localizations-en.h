#pragma once

#include "lang/app-localizations.h"

namespace app {

// The English texts.
class AppLocalizationsEn final : public AppLocalizations
{
public:
    AppLocalizationsEn();
};

} // namespace app
