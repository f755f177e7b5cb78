#pragma once

#include <QLocale>
#include <QString>

namespace app {

// The application's texts in one language, one getter per text. Instances are immutable and live for the
// whole process; a cubit keeps the one it was made with, so its alerts stay in that language.
// Some texts end in a space because another text run follows directly ("Welcome to " + "Pelzu").
class AppLocalizations
{
public:
    virtual ~AppLocalizations();
    AppLocalizations(const AppLocalizations &) = delete;
    AppLocalizations &operator=(const AppLocalizations &) = delete;

    // Whether the language of `locale` is one of ours: "de", "en", "fr" or "zh". The country never matters.
    static bool isSupported(const QLocale &locale);

    // The canonical language code of these texts: "en", "de", "fr" or "zh".
    const QString &localeName() const { return _localeName; }

    // "An error occurred sending the lock command"
    const QString &lockCommandError() const { return _texts.lockCommandError; }
    // "Lock command has been sent successfully"
    const QString &lockCommandSuccess() const { return _texts.lockCommandSuccess; }
    // "An error occurred sending the sleep command"
    const QString &sleepCommandError() const { return _texts.sleepCommandError; }
    // "Sleep command has been sent successfully"
    const QString &sleepCommandSuccess() const { return _texts.sleepCommandSuccess; }
    // "An error occurred sending the reboot command"
    const QString &rebootCommandError() const { return _texts.rebootCommandError; }
    // "Reboot command has been sent successfully"
    const QString &rebootCommandSuccess() const { return _texts.rebootCommandSuccess; }
    // "An error occurred sending the shutdown command"
    const QString &shutdownCommandError() const { return _texts.shutdownCommandError; }
    // "Shutdown command has been sent successfully"
    const QString &shutdownCommandSuccess() const { return _texts.shutdownCommandSuccess; }
    // "Sent magic packet successfully"
    const QString &magicPacketSuccess() const { return _texts.magicPacketSuccess; }
    // "No device has been selected"
    const QString &noDeviceHasBeenSelected() const { return _texts.noDeviceHasBeenSelected; }
    // "An error occurred when trying to send magic packet"
    const QString &magicPacketError() const { return _texts.magicPacketError; }
    // "No device found"
    const QString &noDeviceFound() const { return _texts.noDeviceFound; }
    // "File has been successfully exported"
    const QString &exportSuccess() const { return _texts.exportSuccess; }
    // "An error occurred whilst attempting to export your device configurations"
    const QString &exportError() const { return _texts.exportError; }
    // "The device configurations has been imported successfully"
    const QString &importSuccess() const { return _texts.importSuccess; }
    // "An error occurred whilst attempting to import your device configurations"
    const QString &importError() const { return _texts.importError; }
    // "Would you like to overwrite any existing device configurations?"
    const QString &overwriteExistingDevices() const { return _texts.overwriteExistingDevices; }
    // "No"
    const QString &noButton() const { return _texts.noButton; }
    // "Yes"
    const QString &yesButton() const { return _texts.yesButton; }
    // "Network information"
    const QString &networkInformation() const { return _texts.networkInformation; }
    // "Menu"
    const QString &menuButton() const { return _texts.menuButton; }
    // "Guide"
    const QString &guideButton() const { return _texts.guideButton; }
    // "Skip"
    const QString &skipButton() const { return _texts.skipButton; }
    // "Welcome to "
    const QString &welcomeTo() const { return _texts.welcomeTo; }
    // "Wake up your devices in one place, with one click"
    const QString &onboardingWelcomeText() const { return _texts.onboardingWelcomeText; }
    // "Next"
    const QString &nextButton() const { return _texts.nextButton; }
    // "Getting started"
    const QString &gettingStarted() const { return _texts.gettingStarted; }
    // "Simply tap the selected device dialog then tap add new device to get started"
    const QString &onboardingGettingStartedText() const { return _texts.onboardingGettingStartedText; }
    // "Add a device"
    const QString &addADevice() const { return _texts.addADevice; }
    // "Fill out the device configuration then tap the add button"
    const QString &onboardingAddDeviceText() const { return _texts.onboardingAddDeviceText; }
    // "Select a device"
    const QString &selectADevice() const { return _texts.selectADevice; }
    // "Tap a device to select it, tap the ellipsis to edit or delete a device"
    const QString &onboardingSelectDeviceText() const { return _texts.onboardingSelectDeviceText; }
    // "Wake up a device"
    const QString &wakeUpADevice() const { return _texts.wakeUpADevice; }
    // "Tap the power button to wake up the selected device. If the device configuration is correct your device will
    // wake up"
    const QString &onboardingWakeUpDeviceText() const { return _texts.onboardingWakeUpDeviceText; }
    // "Get started"
    const QString &getStartedButton() const { return _texts.getStartedButton; }
    // "All Devices"
    const QString &allDevicesTitle() const { return _texts.allDevicesTitle; }
    // "Edit"
    const QString &editAction() const { return _texts.editAction; }
    // "Delete"
    const QString &deleteAction() const { return _texts.deleteAction; }
    // "My Folders"
    const QString &myFoldersTitle() const { return _texts.myFoldersTitle; }
    // "Add Device"
    const QString &addDeviceTitle() const { return _texts.addDeviceTitle; }
    // "Scan Network"
    const QString &scanNetworkTitle() const { return _texts.scanNetworkTitle; }
    // "Shutdown"
    const QString &shutdownAction() const { return _texts.shutdownAction; }
    // "Reboot"
    const QString &rebootAction() const { return _texts.rebootAction; }
    // "Sleep"
    const QString &sleepAction() const { return _texts.sleepAction; }
    // "Lock"
    const QString &lockAction() const { return _texts.lockAction; }
    // "Updated device awake status"
    const QString &updatedAwakeStatus() const { return _texts.updatedAwakeStatus; }
    // "Add Folder"
    const QString &addFolderTitle() const { return _texts.addFolderTitle; }
    // "Wake All"
    const QString &wakeAll() const { return _texts.wakeAll; }
    // "Shutdown All"
    const QString &shutdownAll() const { return _texts.shutdownAll; }
    // "Reboot All"
    const QString &rebootAll() const { return _texts.rebootAll; }
    // "Sleep All"
    const QString &sleepAll() const { return _texts.sleepAll; }
    // "Lock All"
    const QString &lockAll() const { return _texts.lockAll; }
    // "No need to fill out device configurations manually, scan your network for your devices. Pelzu Companion is
    // required for this feature."
    const QString &scanNetworkIntro() const { return _texts.scanNetworkIntro; }
    // "Download"
    const QString &downloadButton() const { return _texts.downloadButton; }
    // "This feature requires "
    const QString &thisFeatureRequires() const { return _texts.thisFeatureRequires; }
    // "No devices found"
    const QString &noDevicesFound() const { return _texts.noDevicesFound; }
    // "Please enter a valid IP address"
    const QString &invalidIpAddress() const { return _texts.invalidIpAddress; }
    // "Please enter a valid mac address"
    const QString &invalidMacAddress() const { return _texts.invalidMacAddress; }
    // "Please enter a valid device name"
    const QString &invalidDeviceName() const { return _texts.invalidDeviceName; }
    // "Please enter a valid ping address"
    const QString &invalidPingAddress() const { return _texts.invalidPingAddress; }
    // "Please enter a valid port"
    const QString &invalidPort() const { return _texts.invalidPort; }
    // "Need some help? "
    const QString &needSomeHelp() const { return _texts.needSomeHelp; }
    // "View tutorial here."
    const QString &viewTutorialHere() const { return _texts.viewTutorialHere; }
    // "Name"
    const QString &nameLabel() const { return _texts.nameLabel; }
    // "Enter the name of the device."
    const QString &nameHint() const { return _texts.nameHint; }
    // "Mac Address"
    const QString &macAddressLabel() const { return _texts.macAddressLabel; }
    // "Enter the mac address of the target computer. This can be found on the network interface card settings on your
    // computer."
    const QString &macAddressHint() const { return _texts.macAddressHint; }
    // "IP Address"
    const QString &ipAddressLabel() const { return _texts.ipAddressLabel; }
    // "Enter the IP address of the target computer or use the broadcast address of the sub-network, for example
    // 192.168.0.255, 192.168.1.255, 10.0.0.255."
    const QString &ipAddressHint() const { return _texts.ipAddressHint; }
    // "Ping Address"
    const QString &pingAddressLabel() const { return _texts.pingAddressLabel; }
    // "Enter the IP address of the network interface card you would like the devices awake status to come from, for
    // example 192.168.0.15."
    const QString &pingAddressHint() const { return _texts.pingAddressHint; }
    // "Port"
    const QString &portLabel() const { return _texts.portLabel; }
    // "Enter the wake on LAN port. Usually, port 9 is supported by most ethernet cards but you can also try 7 or 0."
    const QString &portHint() const { return _texts.portHint; }
    // "No folder"
    const QString &noFolder() const { return _texts.noFolder; }
    // "Assign this device to a folder"
    const QString &assignFolder() const { return _texts.assignFolder; }
    // "Add"
    const QString &addButton() const { return _texts.addButton; }
    // "Edit Device"
    const QString &editDeviceTitle() const { return _texts.editDeviceTitle; }
    // "Save"
    const QString &saveButton() const { return _texts.saveButton; }
    // "Edit Folder"
    const QString &editFolderTitle() const { return _texts.editFolderTitle; }
    // "Folder Name"
    const QString &folderNameLabel() const { return _texts.folderNameLabel; }
    // "Enter the name of the folder."
    const QString &folderNameHint() const { return _texts.folderNameHint; }
    // "Save"
    const QString &saveFolderButton() const { return _texts.saveFolderButton; }
    // "Selected Device"
    const QString &selectedDeviceTitle() const { return _texts.selectedDeviceTitle; }
    // "No device selected"
    const QString &noDeviceSelected() const { return _texts.noDeviceSelected; }
    // "Awake Status"
    const QString &awakeStatusLabel() const { return _texts.awakeStatusLabel; }
    // "Pending"
    const QString &statusPending() const { return _texts.statusPending; }
    // "Awake"
    const QString &statusAwake() const { return _texts.statusAwake; }
    // "Not Awake"
    const QString &statusNotAwake() const { return _texts.statusNotAwake; }
    // "Timeout"
    const QString &pingTimeout() const { return _texts.pingTimeout; }
    // "Pinging"
    const QString &pingPending() const { return _texts.pingPending; }
    // "VPN active"
    const QString &vpnActive() const { return _texts.vpnActive; }
    // "Domain resolves"
    const QString &domainResolves() const { return _texts.domainResolves; }
    // "Domain does not resolve"
    const QString &domainDoesNotResolve() const { return _texts.domainDoesNotResolve; }
    // "Same subnet"
    const QString &sameSubnet() const { return _texts.sameSubnet; }
    // "Different subnet"
    const QString &differentSubnet() const { return _texts.differentSubnet; }
    // "Source IP"
    const QString &sourceIpLabel() const { return _texts.sourceIpLabel; }
    // "Target address"
    const QString &targetAddressLabel() const { return _texts.targetAddressLabel; }
    // "Target IP"
    const QString &targetIpLabel() const { return _texts.targetIpLabel; }
    // "Unresolvable"
    const QString &unresolvable() const { return _texts.unresolvable; }
    // "Subnet mask"
    const QString &subnetMaskLabel() const { return _texts.subnetMaskLabel; }
    // "Target MAC address"
    const QString &targetMacAddressLabel() const { return _texts.targetMacAddressLabel; }
    // "Pelzu - Wake on LAN"
    const QString &appTitle() const { return _texts.appTitle; }
    // "Import"
    const QString &importEntry() const { return _texts.importEntry; }
    // "Export"
    const QString &exportEntry() const { return _texts.exportEntry; }
    // "App Website"
    const QString &appWebsiteEntry() const { return _texts.appWebsiteEntry; }
    // "Privacy Consent"
    const QString &privacyConsentEntry() const { return _texts.privacyConsentEntry; }
    // "Review"
    const QString &reviewEntry() const { return _texts.reviewEntry; }
    // "Help us improve **Pelzu**"
    const QString &privacyTitle() const { return _texts.privacyTitle; }
    // Markdown: the consent explanation, ending in a link to `privacyPolicyUrl` labelled "Privacy Policy".
    QString privacyText(const QString &privacyPolicyUrl) const;
    // "You are not required to accept this to use Pelzu and you can change your consent settings at any time in the
    // menu."
    const QString &privacyNotRequired() const { return _texts.privacyNotRequired; }
    // "Accept"
    const QString &acceptButton() const { return _texts.acceptButton; }
    // "Decline"
    const QString &declineButton() const { return _texts.declineButton; }
    // "I consent to the privacy policy"
    const QString &privacyConsentCheckbox() const { return _texts.privacyConsentCheckbox; }

protected:
    // Field by field in the order of the getters; every language fills in every field.
    struct Texts
    {
        QString lockCommandError;
        QString lockCommandSuccess;
        QString sleepCommandError;
        QString sleepCommandSuccess;
        QString rebootCommandError;
        QString rebootCommandSuccess;
        QString shutdownCommandError;
        QString shutdownCommandSuccess;
        QString magicPacketSuccess;
        QString noDeviceHasBeenSelected;
        QString magicPacketError;
        QString noDeviceFound;
        QString exportSuccess;
        QString exportError;
        QString importSuccess;
        QString importError;
        QString overwriteExistingDevices;
        QString noButton;
        QString yesButton;
        QString networkInformation;
        QString menuButton;
        QString guideButton;
        QString skipButton;
        QString welcomeTo;
        QString onboardingWelcomeText;
        QString nextButton;
        QString gettingStarted;
        QString onboardingGettingStartedText;
        QString addADevice;
        QString onboardingAddDeviceText;
        QString selectADevice;
        QString onboardingSelectDeviceText;
        QString wakeUpADevice;
        QString onboardingWakeUpDeviceText;
        QString getStartedButton;
        QString allDevicesTitle;
        QString editAction;
        QString deleteAction;
        QString myFoldersTitle;
        QString addDeviceTitle;
        QString scanNetworkTitle;
        QString shutdownAction;
        QString rebootAction;
        QString sleepAction;
        QString lockAction;
        QString updatedAwakeStatus;
        QString addFolderTitle;
        QString wakeAll;
        QString shutdownAll;
        QString rebootAll;
        QString sleepAll;
        QString lockAll;
        QString scanNetworkIntro;
        QString downloadButton;
        QString thisFeatureRequires;
        QString noDevicesFound;
        QString invalidIpAddress;
        QString invalidMacAddress;
        QString invalidDeviceName;
        QString invalidPingAddress;
        QString invalidPort;
        QString needSomeHelp;
        QString viewTutorialHere;
        QString nameLabel;
        QString nameHint;
        QString macAddressLabel;
        QString macAddressHint;
        QString ipAddressLabel;
        QString ipAddressHint;
        QString pingAddressLabel;
        QString pingAddressHint;
        QString portLabel;
        QString portHint;
        QString noFolder;
        QString assignFolder;
        QString addButton;
        QString editDeviceTitle;
        QString saveButton;
        QString editFolderTitle;
        QString folderNameLabel;
        QString folderNameHint;
        QString saveFolderButton;
        QString selectedDeviceTitle;
        QString noDeviceSelected;
        QString awakeStatusLabel;
        QString statusPending;
        QString statusAwake;
        QString statusNotAwake;
        QString pingTimeout;
        QString pingPending;
        QString vpnActive;
        QString domainResolves;
        QString domainDoesNotResolve;
        QString sameSubnet;
        QString differentSubnet;
        QString sourceIpLabel;
        QString targetAddressLabel;
        QString targetIpLabel;
        QString unresolvable;
        QString subnetMaskLabel;
        QString targetMacAddressLabel;
        QString appTitle;
        QString importEntry;
        QString exportEntry;
        QString appWebsiteEntry;
        QString privacyConsentEntry;
        QString reviewEntry;
        QString privacyTitle;
        QString privacyTextLead;
        QString privacyPolicyLinkLabel;
        QString privacyTextEnd;
        QString privacyNotRequired;
        QString acceptButton;
        QString declineButton;
        QString privacyConsentCheckbox;
    };

    AppLocalizations(QString localeName, Texts texts);

private:
    QString _localeName;
    Texts _texts;
};

// The texts for the language of `locale`: German, English, French or Chinese by language code alone,
// English for any other language.
const AppLocalizations &lookupAppLocalizations(const QLocale &locale);

} // namespace app
