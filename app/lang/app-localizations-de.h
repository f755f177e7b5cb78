#pragma once

#include "lang/app-localizations.h"

namespace app {

// The German texts.
class AppLocalizationsDe final : public AppLocalizations
{
public:
    AppLocalizationsDe();
};

} // namespace app
