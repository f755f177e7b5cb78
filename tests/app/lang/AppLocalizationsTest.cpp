/*
 * Checks lookupAppLocalizations and the texts it returns: a locale is matched on its language code
 * alone with English as the fallback, each language has one shared instance, every text exists in
 * English, German, French and Chinese, translations keep the trailing spaces, bold marks and
 * product name of the English text and differ from it except for listed keys, a few exact texts
 * are pinned, and privacyText puts the given address into its link. The allTexts table pairs each
 * key with a pointer to its getter so the tests loop over all plain texts; privacyText takes an
 * argument and is tested apart.
 */
#include "lang/app-localizations.h"

#include <QLocale>
#include <QString>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

using namespace Qt::StringLiterals;
using app::AppLocalizations;

namespace {

using Getter = const QString &(AppLocalizations::*)() const;

// The key is the getter's name as text: it labels failures and is matched against the
// sameAsEnglish lists.
struct Text
{
    const char *key;
    // A pointer to a const getter returning a QString reference, called with .* on an instance or
    // ->* on a pointer.
    Getter getter;
};

// Every text with a plain getter; privacyText takes the link and is checked on its own.
const std::vector<Text> allTexts = {
    {"lockCommandError", &AppLocalizations::lockCommandError},
    {"lockCommandSuccess", &AppLocalizations::lockCommandSuccess},
    {"sleepCommandError", &AppLocalizations::sleepCommandError},
    {"sleepCommandSuccess", &AppLocalizations::sleepCommandSuccess},
    {"rebootCommandError", &AppLocalizations::rebootCommandError},
    {"rebootCommandSuccess", &AppLocalizations::rebootCommandSuccess},
    {"shutdownCommandError", &AppLocalizations::shutdownCommandError},
    {"shutdownCommandSuccess", &AppLocalizations::shutdownCommandSuccess},
    {"magicPacketSuccess", &AppLocalizations::magicPacketSuccess},
    {"noDeviceHasBeenSelected", &AppLocalizations::noDeviceHasBeenSelected},
    {"magicPacketError", &AppLocalizations::magicPacketError},
    {"noDeviceFound", &AppLocalizations::noDeviceFound},
    {"exportSuccess", &AppLocalizations::exportSuccess},
    {"exportError", &AppLocalizations::exportError},
    {"importSuccess", &AppLocalizations::importSuccess},
    {"importError", &AppLocalizations::importError},
    {"overwriteExistingDevices", &AppLocalizations::overwriteExistingDevices},
    {"noButton", &AppLocalizations::noButton},
    {"yesButton", &AppLocalizations::yesButton},
    {"networkInformation", &AppLocalizations::networkInformation},
    {"menuButton", &AppLocalizations::menuButton},
    {"guideButton", &AppLocalizations::guideButton},
    {"skipButton", &AppLocalizations::skipButton},
    {"welcomeTo", &AppLocalizations::welcomeTo},
    {"onboardingWelcomeText", &AppLocalizations::onboardingWelcomeText},
    {"nextButton", &AppLocalizations::nextButton},
    {"gettingStarted", &AppLocalizations::gettingStarted},
    {"onboardingGettingStartedText", &AppLocalizations::onboardingGettingStartedText},
    {"addADevice", &AppLocalizations::addADevice},
    {"onboardingAddDeviceText", &AppLocalizations::onboardingAddDeviceText},
    {"selectADevice", &AppLocalizations::selectADevice},
    {"onboardingSelectDeviceText", &AppLocalizations::onboardingSelectDeviceText},
    {"wakeUpADevice", &AppLocalizations::wakeUpADevice},
    {"onboardingWakeUpDeviceText", &AppLocalizations::onboardingWakeUpDeviceText},
    {"getStartedButton", &AppLocalizations::getStartedButton},
    {"allDevicesTitle", &AppLocalizations::allDevicesTitle},
    {"editAction", &AppLocalizations::editAction},
    {"deleteAction", &AppLocalizations::deleteAction},
    {"myFoldersTitle", &AppLocalizations::myFoldersTitle},
    {"addDeviceTitle", &AppLocalizations::addDeviceTitle},
    {"scanNetworkTitle", &AppLocalizations::scanNetworkTitle},
    {"shutdownAction", &AppLocalizations::shutdownAction},
    {"rebootAction", &AppLocalizations::rebootAction},
    {"sleepAction", &AppLocalizations::sleepAction},
    {"lockAction", &AppLocalizations::lockAction},
    {"updatedAwakeStatus", &AppLocalizations::updatedAwakeStatus},
    {"addFolderTitle", &AppLocalizations::addFolderTitle},
    {"wakeAll", &AppLocalizations::wakeAll},
    {"shutdownAll", &AppLocalizations::shutdownAll},
    {"rebootAll", &AppLocalizations::rebootAll},
    {"sleepAll", &AppLocalizations::sleepAll},
    {"lockAll", &AppLocalizations::lockAll},
    {"scanNetworkIntro", &AppLocalizations::scanNetworkIntro},
    {"downloadButton", &AppLocalizations::downloadButton},
    {"thisFeatureRequires", &AppLocalizations::thisFeatureRequires},
    {"noDevicesFound", &AppLocalizations::noDevicesFound},
    {"invalidIpAddress", &AppLocalizations::invalidIpAddress},
    {"invalidMacAddress", &AppLocalizations::invalidMacAddress},
    {"invalidDeviceName", &AppLocalizations::invalidDeviceName},
    {"invalidPingAddress", &AppLocalizations::invalidPingAddress},
    {"invalidPort", &AppLocalizations::invalidPort},
    {"needSomeHelp", &AppLocalizations::needSomeHelp},
    {"viewTutorialHere", &AppLocalizations::viewTutorialHere},
    {"nameLabel", &AppLocalizations::nameLabel},
    {"nameHint", &AppLocalizations::nameHint},
    {"macAddressLabel", &AppLocalizations::macAddressLabel},
    {"macAddressHint", &AppLocalizations::macAddressHint},
    {"ipAddressLabel", &AppLocalizations::ipAddressLabel},
    {"ipAddressHint", &AppLocalizations::ipAddressHint},
    {"pingAddressLabel", &AppLocalizations::pingAddressLabel},
    {"pingAddressHint", &AppLocalizations::pingAddressHint},
    {"portLabel", &AppLocalizations::portLabel},
    {"portHint", &AppLocalizations::portHint},
    {"noFolder", &AppLocalizations::noFolder},
    {"assignFolder", &AppLocalizations::assignFolder},
    {"addButton", &AppLocalizations::addButton},
    {"editDeviceTitle", &AppLocalizations::editDeviceTitle},
    {"saveButton", &AppLocalizations::saveButton},
    {"editFolderTitle", &AppLocalizations::editFolderTitle},
    {"folderNameLabel", &AppLocalizations::folderNameLabel},
    {"folderNameHint", &AppLocalizations::folderNameHint},
    {"saveFolderButton", &AppLocalizations::saveFolderButton},
    {"selectedDeviceTitle", &AppLocalizations::selectedDeviceTitle},
    {"noDeviceSelected", &AppLocalizations::noDeviceSelected},
    {"awakeStatusLabel", &AppLocalizations::awakeStatusLabel},
    {"statusPending", &AppLocalizations::statusPending},
    {"statusAwake", &AppLocalizations::statusAwake},
    {"statusNotAwake", &AppLocalizations::statusNotAwake},
    {"pingTimeout", &AppLocalizations::pingTimeout},
    {"pingPending", &AppLocalizations::pingPending},
    {"vpnActive", &AppLocalizations::vpnActive},
    {"domainResolves", &AppLocalizations::domainResolves},
    {"domainDoesNotResolve", &AppLocalizations::domainDoesNotResolve},
    {"sameSubnet", &AppLocalizations::sameSubnet},
    {"differentSubnet", &AppLocalizations::differentSubnet},
    {"sourceIpLabel", &AppLocalizations::sourceIpLabel},
    {"targetAddressLabel", &AppLocalizations::targetAddressLabel},
    {"targetIpLabel", &AppLocalizations::targetIpLabel},
    {"unresolvable", &AppLocalizations::unresolvable},
    {"subnetMaskLabel", &AppLocalizations::subnetMaskLabel},
    {"targetMacAddressLabel", &AppLocalizations::targetMacAddressLabel},
    {"appTitle", &AppLocalizations::appTitle},
    {"importEntry", &AppLocalizations::importEntry},
    {"exportEntry", &AppLocalizations::exportEntry},
    {"appWebsiteEntry", &AppLocalizations::appWebsiteEntry},
    {"privacyConsentEntry", &AppLocalizations::privacyConsentEntry},
    {"reviewEntry", &AppLocalizations::reviewEntry},
    {"privacyTitle", &AppLocalizations::privacyTitle},
    {"privacyNotRequired", &AppLocalizations::privacyNotRequired},
    {"acceptButton", &AppLocalizations::acceptButton},
    {"declineButton", &AppLocalizations::declineButton},
    {"privacyConsentCheckbox", &AppLocalizations::privacyConsentCheckbox},
};

// The English instance, also the one any unsupported locale falls back to.
const AppLocalizations &english()
{
    return app::lookupAppLocalizations(QLocale(QLocale::English));
}

// English comes first; the comparison with english() by address is how the shape test skips it.
std::vector<const AppLocalizations *> allLanguages()
{
    // One locale per supported language code; each gives its own instance.
    return {&app::lookupAppLocalizations(QLocale(u"en"_s)), &app::lookupAppLocalizations(QLocale(u"de"_s)),
            &app::lookupAppLocalizations(QLocale(u"fr"_s)), &app::lookupAppLocalizations(QLocale(u"zh"_s))};
}

// QString::count counts overlapping matches, so a run like "***" counts as two "**"; the int cast
// drops qsizetype.
int countOf(const QString &text, const QString &part)
{
    return int(text.count(part));
}

} // namespace

TEST(AppLocalizations, LooksUpByLanguageCodeAloneWithEnglishOtherwise)
{
    struct Case
    {
        // The locale to look up.
        QLocale locale;
        // The localeName the lookup must return.
        QString expected;
        // What isSupported must answer; an unsupported locale still gets English, so lookup alone
        // cannot tell.
        bool supported;
    };
    // Region never matters: en_GB and en_US both give "en", Taiwan and Hong Kong Chinese both give
    // "zh", and Spanish, Japanese and the C locale fall back to English.
    const std::vector<Case> cases = {
        {QLocale(u"en_US"_s), u"en"_s, true},
        {QLocale(u"en_GB"_s), u"en"_s, true},
        {QLocale(u"de_DE"_s), u"de"_s, true},
        {QLocale(u"de_AT"_s), u"de"_s, true},
        {QLocale(u"fr_CA"_s), u"fr"_s, true},
        {QLocale(QLocale::Chinese, QLocale::Taiwan), u"zh"_s, true},
        {QLocale(QLocale::Chinese, QLocale::TraditionalHanScript, QLocale::HongKong), u"zh"_s, true},
        {QLocale(u"es_ES"_s), u"en"_s, false},
        {QLocale(u"ja_JP"_s), u"en"_s, false},
        {QLocale::c(), u"en"_s, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        EXPECT_EQ(app::lookupAppLocalizations(c.locale).localeName(), c.expected);
        EXPECT_EQ(AppLocalizations::isSupported(c.locale), c.supported);
    }
    // One immutable instance per language, so a cubit may keep a reference.
    EXPECT_EQ(&app::lookupAppLocalizations(QLocale(u"de_CH"_s)), &app::lookupAppLocalizations(QLocale(u"de_DE"_s)));
    // An unsupported locale gets the very English instance, not a copy.
    EXPECT_EQ(&app::lookupAppLocalizations(QLocale(u"pt_BR"_s)), &english());
}

TEST(AppLocalizations, EveryTextExistsInEveryLanguage)
{
    // Collected names prove the four lookups gave four distinct languages.
    std::set<QString> names;
    for (const auto *language : allLanguages()) {
        names.insert(language->localeName());
        for (const auto &text : allTexts)
            EXPECT_FALSE((language->*text.getter)().isEmpty())
                << text.key << " in " << language->localeName().toStdString();
        // Any address will do here; the exact link is checked in the privacy test.
        EXPECT_FALSE(language->privacyText(u"https://example.test/privacy-policy"_s).isEmpty());
    }
    EXPECT_EQ(names, (std::set<QString>{u"en"_s, u"de"_s, u"fr"_s, u"zh"_s}));
}

// Translations keep what the layout relies on: a trailing space where another run follows, the Markdown
// marks and the product name. And they are translations: equal to the English text only where the word
// is the same in that language.
TEST(AppLocalizations, TranslationsKeepTheShapeOfTheEnglishText)
{
    // Keys whose text may equal the English one, per language; Chinese has none, so each of its
    // texts must differ.
    const std::map<QString, std::set<QString>> sameAsEnglish = {
        {u"de"_s, {u"nameLabel"_s, u"portLabel"_s, u"appTitle"_s, u"appWebsiteEntry"_s}},
        {u"fr"_s, {u"menuButton"_s, u"guideButton"_s, u"portLabel"_s, u"appTitle"_s}},
        {u"zh"_s, {}},
    };
    for (const auto *language : allLanguages()) {
        if (language == &english())
            continue;
        // at() throws for a language without an entry, so each language in allLanguages needs one
        // here.
        const auto &allowed = sameAsEnglish.at(language->localeName());
        for (const auto &text : allTexts) {
            SCOPED_TRACE(std::string(text.key) + " in " + language->localeName().toStdString());
            const QString source = (english().*text.getter)();
            const QString translated = (language->*text.getter)();
            // A trailing space marks a text that another run follows, such as "Welcome to " before
            // the product name.
            EXPECT_EQ(translated.endsWith(u' '), source.endsWith(u' '));
            // Equal counts of "**" keep the Markdown bold pairs intact.
            EXPECT_EQ(countOf(translated, u"**"_s), countOf(source, u"**"_s));
            EXPECT_EQ(translated.contains(u"Pelzu"_s), source.contains(u"Pelzu"_s));
            // Both ways: an unlisted text equal to English fails, and so does a listed one that
            // has been translated differently.
            EXPECT_EQ(translated == source, allowed.contains(QString::fromLatin1(text.key)));
        }
    }
}

TEST(AppLocalizations, KeepsTheExactTextsThatMatter)
{
    const auto &en = english();
    const auto &de = app::lookupAppLocalizations(QLocale(u"de_DE"_s));
    const auto &fr = app::lookupAppLocalizations(QLocale(u"fr_FR"_s));
    const auto &zh = app::lookupAppLocalizations(QLocale(u"zh_CN"_s));

    // The trailing spaces are part of the texts pinned here.
    EXPECT_EQ(en.welcomeTo(), u"Welcome to "_s);
    EXPECT_EQ(en.needSomeHelp(), u"Need some help? "_s);
    EXPECT_EQ(en.thisFeatureRequires(), u"This feature requires "_s);
    EXPECT_EQ(en.importSuccess(), u"The device configurations has been imported successfully"_s);

    // One English word, two French ones.
    EXPECT_EQ(en.saveButton(), u"Save"_s);
    EXPECT_EQ(en.saveFolderButton(), u"Save"_s);
    EXPECT_EQ(fr.saveButton(), u"Sauver"_s);
    EXPECT_EQ(fr.saveFolderButton(), u"Enregistrer"_s);

    EXPECT_EQ(de.menuButton(), u"Menü"_s);
    EXPECT_EQ(de.guideButton(), u"Anleitung"_s);
    EXPECT_EQ(fr.menuButton(), u"Menu"_s);
    EXPECT_EQ(fr.guideButton(), u"Guide"_s);
    EXPECT_EQ(zh.menuButton(), u"菜单"_s);
    EXPECT_EQ(zh.guideButton(), u"指南"_s);

    // German and French keep the English title, which is why appTitle is on both sameAsEnglish
    // lists.
    EXPECT_EQ(de.appTitle(), u"Pelzu - Wake on LAN"_s);
    EXPECT_EQ(fr.appTitle(), u"Pelzu - Wake on LAN"_s);
    EXPECT_EQ(zh.appTitle(), u"Pelzu - 局域网唤醒"_s);
    EXPECT_EQ(zh.lockCommandError(), u"发送锁定命令时出错"_s);
    EXPECT_EQ(fr.overwriteExistingDevices(), u"Souhaitez-vous remplacer les configurations d'appareils existantes?"_s);
}

TEST(AppLocalizations, PrivacyTextLinksToTheGivenAddress)
{
    // privacyText builds a Markdown link whose target is this address.
    const QString url = u"https://pelzu.test/privacy-policy"_s;
    EXPECT_EQ(english().privacyText(url),
              u"We take your concerns with privacy seriously. When using this app we collect **non-personal** "
              u"information about your device and your use of Pelzu. All data is collected and processed in "
              u"accordance with our [Privacy Policy](https://pelzu.test/privacy-policy)."_s);

    struct Case
    {
        QString language;
        QString ending;
    };
    // Each language ends with its own link text around the same address; the Chinese one ends with
    // a full-width full stop.
    const std::vector<Case> cases = {
        {u"de"_s, u"[Datenschutzerklärung](https://pelzu.test/privacy-policy)."_s},
        {u"fr"_s, u"[Politique de confidentialité](https://pelzu.test/privacy-policy)."_s},
        {u"zh"_s, u"[隐私政策](https://pelzu.test/privacy-policy)。"_s},
    };
    for (const auto &c : cases) {
        const QString text = app::lookupAppLocalizations(QLocale(c.language)).privacyText(url);
        EXPECT_TRUE(text.endsWith(c.ending)) << text.toStdString();
        // Exactly one bold pair in each translation, as in the English text.
        EXPECT_EQ(countOf(text, u"**"_s), 2) << text.toStdString();
        EXPECT_TRUE(text.contains(u"Pelzu"_s));
    }
}
