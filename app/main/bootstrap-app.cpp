/*
 * Builds the application window and runs its start as a coroutine. runApp makes a BootstrapApp,
 * deletes it when the application is about to quit, and starts start() detached. start takes the
 * host's plugins, turns collection off, finds and moves the database, makes the services and
 * awaits four loads. After each await it checks a QPointer, so a window deleted mid-start ends the
 * coroutine without touching members. Any failed step goes to fail, which swaps the spinner for a
 * message and makes closing end with status 1. Success goes to showLoaded, which replaces the
 * spinner with the Pelzu root over a new CubitProvider.
 */
#include "main/bootstrap-app.h"

#include "constants/app-colors.h"
#include "cubit/header_cubit/header_cubit.h"
#include "helpers/database-thread.helper.h"
#include "helpers/database.helper.h"
#include "helpers/host-resolver.helper.h"
#include "lang/app-localizations.h"
#include "main/app-cubits.h"
#include "main/cubit-provider.h"
#include "main/gui-window-metrics.h"
#include "main/pelzu.h"
#include "platform/coro/StartDetached.h"
#include "platform/plugins/PluginClassNames.h"
#include "platform/plugins/analytics/Analytics.h"
#include "platform/plugins/analytics/CrashReporting.h"
#include "platform/plugins/app_group_directory/AppGroupDirectory.h"
#include "platform/plugins/appearance/Appearance.h"
#include "platform/plugins/deep_links/DeepLinks.h"
#include "platform/plugins/file_picker/FilePicker.h"
#include "platform/plugins/haptics/Haptics.h"
#include "platform/plugins/storage_permission/StoragePermission.h"
#include "platform/plugins/store_review/StoreReview.h"
#include "platform/plugins/url_opener/UrlOpener.h"
#include "platform/plugins/widget_reload/WidgetReload.h"
#include "platform/plugins/wifi_info/WifiInfo.h"
#include "services/app-services.h"
#include "services/device.service.h"
#include "services/group.service.h"
#include "services/user.service.h"
#include "widgets/app-fonts.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QDir>
#include <QLabel>
#include <QLoggingCategory>
#include <QPainter>
#include <QPushButton>
#include <QSysInfo>
#include <QVariantAnimation>

#include <cstdio>
#include <exception>

// Receives the missing-plugin message and anything startDetached reports from start().
Q_LOGGING_CATEGORY(lcBootstrap, "pelzu.bootstrap")

namespace app {

namespace {

const QString applicationTitle = QStringLiteral("Pelzu");

// A circular progress indicator: an arc turning round, in the brand blue.
class LoadingIndicator final : public QWidget
{
public:
    // The animation is a child of the widget, so it is deleted with it. It runs from 0 to 1 over
    // 1400 ms and loops forever (a loop count of -1).
    explicit LoadingIndicator(QWidget *parent = nullptr)
        : QWidget(parent)
        , _turn(new QVariantAnimation(this))
    {
        _turn->setStartValue(0.0);
        _turn->setEndValue(1.0);
        _turn->setDuration(1400);
        _turn->setLoopCount(-1);
        // qOverload picks the no-argument QWidget::update, which is overloaded, so every new value
        // schedules a repaint.
        connect(_turn, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
        _turn->start();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal side = 36;
        const qreal stroke = 4;
        // A 36×36 square centred in the widget: in a 390×844 window its top-left corner is at
        // ((390-36)/2, (844-36)/2) = (177, 404).
        const QRectF box(QPointF(width() - side, height() - side) / 2, QSizeF(side, side));
        painter.setPen(QPen(QColor::fromRgba(colors::brandBlue), stroke, Qt::SolidLine, Qt::FlatCap));
        const qreal turn = _turn->currentValue().toReal();
        // The box shrinks by half the stroke so the 4-pixel pen stays inside it. Qt angles are in
        // sixteenths of a degree, and a negative start turns clockwise. At turn 0.25 the arc
        // starts at -1440 (-90°) and spans 270°, three quarters of a circle.
        painter.drawArc(box.adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2), int(-turn * 360 * 16),
                        270 * 16);
    }

private:
    QVariantAnimation *_turn;
};

// The plugin the host published under `key`; a key without one is added to `missing`.
template <typename T>
std::shared_ptr<T> take(const platform::engine::PluginRegistry *registry, QLatin1StringView key, QStringList &missing)
{
    // Both a null registry and a null result record `key`, so one call to takePlugins can name
    // every absent plugin.
    std::shared_ptr<T> plugin = registry ? registry->plugin<T>(QString(key)) : nullptr;
    if (!plugin)
        missing.append(QString(key));
    return plugin;
}

// Turns the exception captured by start into text for fail. A DatabaseMoveError gives its own
// reason, any other std::exception gives what() decoded as local 8-bit, and anything else gives
// "unknown error". `error` must be non-null, because rethrowing a null exception_ptr is undefined;
// start calls this only once `failed` is set.
QString reasonOf(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const DatabaseMoveError &e) {
        return e.reason();
    } catch (const std::exception &e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

} // namespace

// Holds the results of the four reads; showLoaded moves them into StartupLoads, where `consent`
// becomes privacyPolicyStatus.
struct BootstrapApp::Loads
{
    bool onboardingComplete = false;
    PrivacyPolicyStatus consent = PrivacyPolicyStatus::REQUIRED;
    QList<DevicePtr> devices;
    QList<DeviceGroup> groups;
};

// The tablet flag and the localizations are settled once, from the device model and from the
// system locale at construction.
BootstrapApp::BootstrapApp(platform::engine::EngineContext context, std::shared_ptr<OrientationRequests> orientation,
                           QString deviceModel, QWidget *parent)
    : QWidget(parent)
    , _context(context)
    , _orientation(std::move(orientation))
    , _isTablet(isTabletModel(deviceModel))
    , _localizations(&lookupAppLocalizations(resolveLocale(QLocale::system())))
    , _headerCubit(std::make_unique<HeaderCubit>())
    , _spinner(new LoadingIndicator)
{
    setWindowTitle(applicationTitle);
    resize(initialSize);
    setFont(textFont(14));
    // Zero margins let the spinner, and later the root, fill the window; fail sets 24-pixel
    // margins for its message.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_spinner);
}

BootstrapApp::~BootstrapApp()
{
    // The root widget stops what the cubits run before the cubits go.
    delete _root;
    // Reset here so every cubit is destroyed before the database is closed below.
    _cubits.reset();
    // Writes already posted still land; the connection closes on its own thread, which is joined.
    if (_database)
        _database->close();
}

void runApp(platform::engine::EngineContext &context)
{
    // The window has no parent. The aboutToQuit handler deletes it through a QPointer, so a window
    // already gone is not deleted twice.
    auto *window = new BootstrapApp(context, std::make_shared<RecordedOrientations>(), QSysInfo::prettyProductName());
    // Gone before the engine that runs App, at the end of the event loop.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp,
                     [window = QPointer<BootstrapApp>(window)] { delete window; });
    // Shown before the start runs, so the spinner turns during the reads.
    window->show();
    // Reports its own failures on the window; anything else reaches the log.
    platform::coro::startDetached(window->start(), window, lcBootstrap);
}

// Every key is tried even after one is missing, and designated initializers run in the order
// written, so `missing` lists the keys in this order. windowMetrics is made here rather than
// taken, so it can never be missing.
QStringList BootstrapApp::takePlugins()
{
    namespace names = platform::plugins::PluginClassNames;
    using namespace platform::plugins;
    const platform::engine::PluginRegistry *registry = _context.plugins;
    QStringList missing;
    _corePlugins = std::make_unique<CorePlugins>(CorePlugins{
        .wifiInfo = take<WifiInfo>(registry, names::wifiInfo, missing),
        .widgetReload = take<WidgetReload>(registry, names::widgetReload, missing),
        .storagePermission = take<StoragePermission>(registry, names::permissions, missing),
        .filePicker = take<FilePicker>(registry, names::filePicker, missing),
        .appGroupDirectory = take<AppGroupDirectory>(registry, names::appGroupDirectory, missing),
        .deepLinks = take<DeepLinks>(registry, names::deepLinks, missing),
        .crashReporting = take<CrashReporting>(registry, names::crashReporting, missing),
    });
    _uiPlugins = std::make_unique<UiPlugins>(UiPlugins{
        .haptics = take<Haptics>(registry, names::haptics, missing),
        .analytics = take<Analytics>(registry, names::analytics, missing),
        .urlOpener = take<UrlOpener>(registry, names::urlOpener, missing),
        .appearance = take<Appearance>(registry, names::appearance, missing),
        .storeReview = take<StoreReview>(registry, names::storeReview, missing),
        .windowMetrics = std::make_shared<GuiWindowMetrics>(),
    });
    return missing;
}

QCoro::Task<> BootstrapApp::start()
{
    // Each resumption checks `self` first: if the window was deleted while suspended, the
    // coroutine returns without touching a member.
    QPointer<BootstrapApp> self(this);
    // App brings no implementation of its own: a plugin the host did not publish stops the start
    // before anything is read or written.
    if (const QStringList missing = takePlugins(); !missing.isEmpty()) {
        qCCritical(lcBootstrap).noquote() << "the host published no plugin under" << missing.join(QStringLiteral(", "));
        fail(QStringLiteral("Taking the platform plugins"),
             QStringLiteral("the host published none under %1").arg(missing.join(QStringLiteral(", "))));
        co_return;
    }
    // Taken once: the services and the database reach the plugins only through these.
    const CorePlugins plugins = *_corePlugins;
    const AppGroupDirectoryPtr directory = plugins.appGroupDirectory;

    // Nothing is collected until the stored consent has been read.
    _uiPlugins->analytics->setAnalyticsCollectionEnabled(false);
    plugins.crashReporting->setCollectionEnabled(false);

    // One exception_ptr serves all three stages; each stage returns once it is set, so it is empty
    // whenever a later try begins.
    std::exception_ptr failed;
    try {
        // Set before the move, so fail can show this path for any later failure; before this point
        // fail reports "unknown".
        _databasePath = QDir(co_await getDbPath(directory)).filePath(QString(databaseFilePath));
    } catch (...) {
        failed = std::current_exception();
    }
    // Checked before `failed`, so a deleted window is not touched even to report an error.
    if (!self)
        co_return;
    if (failed) {
        fail(QStringLiteral("Finding the device database"), reasonOf(failed));
        co_return;
    }
    // The move, the open and every store query run on the database's own thread while
    // the progress indicator turns.
    _database = database(directory);
    try {
        // Runs against the DatabaseThread made just before; a throw here reports the move step,
        // not the lookup.
        co_await migrateDatabase(*_database, directory);
    } catch (...) {
        failed = std::current_exception();
    }
    if (!self)
        co_return;
    if (failed) {
        fail(QStringLiteral("Moving the device database out of the documents folder"), reasonOf(failed));
        co_return;
    }
    // Portrait only, for now; the next size change replaces this with what allowedOrientations
    // gives for the window's size.
    _orientation->setPreferredOrientations({DeviceOrientation::portraitUp, DeviceOrientation::portraitDown});

    // Made once; the factories of the cubits and of what the screens make keep the ones they use.
    _services =
        std::make_unique<AppServices>(AppServices::make(_context.messenger, databaseProvider(_database), plugins));

    // The four loads run at once and are awaited together.
    auto onboarding = _services->users->isOnboardingComplete();
    auto consent = _services->users->privacyPolicyStatus();
    auto devices = _services->devices->devices();
    auto groups = _services->groups->groups();
    Loads loads;
    // Names the read in progress, so fail reports which one threw: a throw from `consent` is
    // reported as "Reading the settings".
    QString step;
    try {
        step = QStringLiteral("Reading the settings");
        // The results are awaited in a fixed order; once one throws, the later ones are not
        // awaited here.
        loads.onboardingComplete = co_await onboarding;
        loads.consent = co_await consent;
        step = QStringLiteral("Reading the devices");
        loads.devices = co_await devices;
        step = QStringLiteral("Reading the folders");
        loads.groups = co_await groups;
    } catch (...) {
        failed = std::current_exception();
    }
    if (!self)
        co_return;
    if (failed) {
        fail(step, reasonOf(failed));
        co_return;
    }
    // Reached only when all four reads succeed and the window still exists.
    showLoaded(std::move(loads));
}

// Builds "<step> failed: <reason>". For example, "Reading the devices" with reason "disk full"
// gives "Reading the devices failed: disk full". The text is written to stderr, followed by the
// database path.
void BootstrapApp::fail(const QString &step, const QString &reason)
{
    _phase = Phase::failed;
    _failure = QStringLiteral("%1 failed: %2").arg(step, reason);
    const QString where = _databasePath.isEmpty() ? QStringLiteral("unknown") : _databasePath;
    std::fprintf(stderr, "Pelzu: cannot start: %s (device database: %s). Nothing was changed.\n", qPrintable(_failure),
                 qPrintable(where));

    // The window stays until the user closes it; closing it ends the application with status 1.
    setAttribute(Qt::WA_QuitOnClose, false);
    // The spinner is deleted, which takes it out of the layout, and the pointer is cleared so it
    // is never deleted again.
    delete _spinner;
    _spinner = nullptr;
    // The label renders rich text because of the <b> markup, so the reason and the path are
    // HTML-escaped in case they contain < or &.
    auto *message = new QLabel(QStringLiteral("<b>Pelzu could not start.</b><br><br>%1<br><br>Device database: %2"
                                              "<br><br>Nothing was changed.")
                                   .arg(_failure.toHtmlEscaped(), where.toHtmlEscaped()));
    message->setObjectName(QStringLiteral("startupFailure"));
    message->setWordWrap(true);
    // Selectable, so the message and the path can be copied.
    message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *quit = new QPushButton(QStringLiteral("Quit"));
    // Quit only closes the window; closeEvent sets the exit status.
    connect(quit, &QPushButton::clicked, this, &QWidget::close);
    // The cast is sound because the constructor installed a QVBoxLayout.
    auto *box = static_cast<QVBoxLayout *>(layout());
    box->setContentsMargins(24, 24, 24, 24);
    box->addWidget(message, 1);
    box->addWidget(quit, 0, Qt::AlignRight);
}

void BootstrapApp::closeEvent(QCloseEvent *event)
{
    // WA_QuitOnClose is off after a failure, so closing the window alone would not quit; exit(1)
    // ends the event loop with status 1, but only if the close was accepted.
    QWidget::closeEvent(event);
    if (_phase == Phase::failed && event->isAccepted())
        QCoreApplication::exit(1);
}

void BootstrapApp::showLoaded(Loads loads)
{
    // The provider keeps its own copy of the UI plugins, along with the page factories bound to
    // the services.
    _cubits = std::make_unique<CubitProvider>(*_uiPlugins, pageFactories(*_services, *_uiPlugins));
    CubitProvider &provider = *_cubits;
    const AppLocalizations &l10n = *_localizations;
    provideAppCubits(
        provider, *_services,
        StartupLoads{std::move(loads.devices), std::move(loads.groups), loads.onboardingComplete, loads.consent}, l10n);
    // Made with the window, measured again now that the loaded screen shows.
    _headerCubit->setHeaderHeight(logicalSize());
    // The window keeps ownership of the header cubit, so the provider never deletes it; the
    // destructor resets the provider first.
    provider.provideValue(*_headerCubit);

    // The root has no parent until the layout adopts it on the line after the spinner goes.
    _root = new Pelzu(provider, l10n, std::make_shared<SystemHostResolver>());
    delete _spinner;
    _spinner = nullptr;
    layout()->addWidget(_root);
    _phase = Phase::loaded;
}

QSizeF BootstrapApp::logicalSize() const
{
    // Qt's sizes are logical pixels already.
    return QSizeF(size());
}

// Also runs before loading finishes, since the header cubit exists from construction.
void BootstrapApp::didChangeMetrics()
{
    _headerCubit->setHeaderHeight(logicalSize());
    _updateAllowedOrientations();
}

void BootstrapApp::_updateAllowedOrientations()
{
    // Replaces the portrait-only request set during the start with the answer for the current
    // size.
    _orientation->setPreferredOrientations(allowedOrientations(_isTablet, logicalSize()));
}

void BootstrapApp::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    didChangeMetrics();
}

void BootstrapApp::paintEvent(QPaintEvent *)
{
    // Behind the progress indicator and the failure message.
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
}

} // namespace app
