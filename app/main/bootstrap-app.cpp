#include "main/bootstrap-app.h"

#include "constants/app-colors.h"
#include "cubit/header_cubit/header_cubit.h"
#include "helpers/database.helper.h"
#include "helpers/host-resolver.helper.h"
#include "lang/app-localizations.h"
#include "main/app-cubits.h"
#include "main/cubit-provider.h"
#include "main/pelzu.h"
#include "platform/coro/StartDetached.h"
#include "platform/plugins/PluginClassNames.h"
#include "platform/plugins/analytics/Analytics.h"
#include "platform/plugins/analytics/CrashReporting.h"
#include "platform/plugins/app_group_directory/AppGroupDirectory.h"
#include "platform/plugins/deep_links/DeepLinks.h"
#include "platform/plugins/file_picker/FilePicker.h"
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

Q_LOGGING_CATEGORY(lcBootstrap, "pelzu.bootstrap")

namespace app {

namespace {

const QString applicationTitle = QStringLiteral("Pelzu");

// A circular progress indicator: an arc turning round, in the brand blue.
class LoadingIndicator final : public QWidget
{
public:
    explicit LoadingIndicator(QWidget *parent = nullptr)
        : QWidget(parent)
        , _turn(new QVariantAnimation(this))
    {
        _turn->setStartValue(0.0);
        _turn->setEndValue(1.0);
        _turn->setDuration(1400);
        _turn->setLoopCount(-1);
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
        const QRectF box(QPointF(width() - side, height() - side) / 2, QSizeF(side, side));
        painter.setPen(QPen(QColor::fromRgba(colors::brandBlue), stroke, Qt::SolidLine, Qt::FlatCap));
        const qreal turn = _turn->currentValue().toReal();
        painter.drawArc(box.adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2), int(-turn * 360 * 16),
                        270 * 16);
    }

private:
    QVariantAnimation *_turn;
};

// The plugin the host published under `key` becomes App's instance of it.
template <typename T> void adopt(platform::engine::PluginRegistry *registry, QLatin1StringView key)
{
    if (!registry)
        return;
    if (std::shared_ptr<T> plugin = registry->plugin<T>(QString(key)))
        T::setInstance(std::move(plugin));
}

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

struct BootstrapApp::Loads
{
    bool onboardingComplete = false;
    PrivacyPolicyStatus consent = PrivacyPolicyStatus::REQUIRED;
    QList<DevicePtr> devices;
    QList<DeviceGroup> groups;
};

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
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_spinner);
}

BootstrapApp::~BootstrapApp()
{
    // The root widget stops what the cubits run before the cubits go.
    delete _root;
    _cubits.reset();
}

void runApp(platform::engine::EngineContext &context)
{
    auto *window = new BootstrapApp(context, std::make_shared<RecordedOrientations>(), QSysInfo::prettyProductName());
    // Gone before the engine that runs App, at the end of the event loop.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp,
                     [window = QPointer<BootstrapApp>(window)] { delete window; });
    window->show();
    // Reports its own failures on the window; anything else reaches the log.
    platform::coro::startDetached(window->start(), window, lcBootstrap);
}

void BootstrapApp::installPlugins()
{
    namespace names = platform::plugins::PluginClassNames;
    using namespace platform::plugins;
    platform::engine::PluginRegistry *registry = _context.plugins;
    adopt<DeepLinks>(registry, names::deepLinks);
    adopt<FilePicker>(registry, names::filePicker);
    adopt<Analytics>(registry, names::analytics);
    adopt<CrashReporting>(registry, names::crashReporting);
    adopt<WidgetReload>(registry, names::widgetReload);
    adopt<StoreReview>(registry, names::storeReview);
    adopt<WifiInfo>(registry, names::wifiInfo);
    adopt<StoragePermission>(registry, names::permissions);
    adopt<UrlOpener>(registry, names::urlOpener);
    if (registry) {
        if (auto directory = registry->plugin<AppGroupDirectory>(QString(names::appGroupDirectory)))
            AppGroupDirectory::setInstance(std::move(directory));
    }
}

QCoro::Task<> BootstrapApp::start()
{
    QPointer<BootstrapApp> self(this);
    installPlugins();
    // Taken once: the services and the database reach the plugins only through these.
    const CorePlugins plugins = CorePlugins::inForce();
    const AppGroupDirectoryPtr directory = plugins.appGroupDirectory;

    // Nothing is collected until the stored consent has been read.
    platform::plugins::Analytics::instance()->setAnalyticsCollectionEnabled(false);
    platform::plugins::CrashReporting::instance()->setCollectionEnabled(false);

    std::exception_ptr failed;
    try {
        _databasePath = QDir(co_await getDbPath(directory)).filePath(QString(databaseFilePath));
    } catch (...) {
        failed = std::current_exception();
    }
    if (!self)
        co_return;
    if (failed) {
        fail(QStringLiteral("Finding the device database"), reasonOf(failed));
        co_return;
    }
    try {
        co_await migrateDatabase(directory);
    } catch (...) {
        failed = std::current_exception();
    }
    if (!self)
        co_return;
    if (failed) {
        fail(QStringLiteral("Moving the device database out of the documents folder"), reasonOf(failed));
        co_return;
    }
    _orientation->setPreferredOrientations({DeviceOrientation::portraitUp, DeviceOrientation::portraitDown});

    // Made once; every cubit and screen gets them through the provider.
    _services = std::make_unique<AppServices>(AppServices::make(
        _context.messenger, [directory] { return database(directory); }, plugins));
    _services->pingDevicesThroughNetwork();

    // The four loads run at once and are awaited together.
    auto onboarding = _services->users->isOnboardingComplete();
    auto consent = _services->users->privacyPolicyStatus();
    auto devices = _services->devices->devices();
    auto groups = _services->groups->groups();
    Loads loads;
    QString step;
    try {
        step = QStringLiteral("Reading the settings");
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
    showLoaded(std::move(loads));
}

void BootstrapApp::fail(const QString &step, const QString &reason)
{
    _phase = Phase::failed;
    _failure = QStringLiteral("%1 failed: %2").arg(step, reason);
    const QString where = _databasePath.isEmpty() ? QStringLiteral("unknown") : _databasePath;
    std::fprintf(stderr, "Pelzu: cannot start: %s (device database: %s). Nothing was changed.\n", qPrintable(_failure),
                 qPrintable(where));

    // The window stays until the user closes it; closing it ends the application with status 1.
    setAttribute(Qt::WA_QuitOnClose, false);
    delete _spinner;
    _spinner = nullptr;
    auto *message = new QLabel(QStringLiteral("<b>Pelzu could not start.</b><br><br>%1<br><br>Device database: %2"
                                              "<br><br>Nothing was changed.")
                                   .arg(_failure.toHtmlEscaped(), where.toHtmlEscaped()));
    message->setObjectName(QStringLiteral("startupFailure"));
    message->setWordWrap(true);
    message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *quit = new QPushButton(QStringLiteral("Quit"));
    connect(quit, &QPushButton::clicked, this, &QWidget::close);
    auto *box = static_cast<QVBoxLayout *>(layout());
    box->setContentsMargins(24, 24, 24, 24);
    box->addWidget(message, 1);
    box->addWidget(quit, 0, Qt::AlignRight);
}

void BootstrapApp::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    if (_phase == Phase::failed && event->isAccepted())
        QCoreApplication::exit(1);
}

void BootstrapApp::showLoaded(Loads loads)
{
    _cubits = std::make_unique<CubitProvider>(UiPlugins::inForce(), *_services);
    CubitProvider &provider = *_cubits;
    const AppLocalizations &l10n = *_localizations;
    provideAppCubits(
        provider,
        StartupLoads{std::move(loads.devices), std::move(loads.groups), loads.onboardingComplete, loads.consent}, l10n);
    // Made with the window, measured again now that the loaded screen shows.
    _headerCubit->setHeaderHeight(logicalSize());
    provider.provideValue(*_headerCubit);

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

void BootstrapApp::didChangeMetrics()
{
    _headerCubit->setHeaderHeight(logicalSize());
    _updateAllowedOrientations();
}

void BootstrapApp::_updateAllowedOrientations()
{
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
