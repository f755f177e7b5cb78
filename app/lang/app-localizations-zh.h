#pragma once

#include "lang/app-localizations.h"

namespace app {

// The Chinese (simplified) texts.
class AppLocalizationsZh final : public AppLocalizations
{
public:
    AppLocalizationsZh();
};

} // namespace app
