#pragma once

#include "lang/app-localizations.h"

namespace app {

// The French texts.
class AppLocalizationsFr final : public AppLocalizations
{
public:
    AppLocalizationsFr();
};

} // namespace app
