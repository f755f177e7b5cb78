#pragma once

#include "main/pelzu.h"
#include "main/startup-rules.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>

#include "platform/engine/EngineContext.h"

namespace app {

class AppLocalizations;
struct AppServices;
struct CorePlugins;
struct UiPlugins;
class DatabaseThread;
class CubitProvider;
class HeaderCubit;
class Pelzu;

// The application's window: a progress indicator while what the first screen
// needs is loaded, then the root widget with every long-lived cubit above it.
// A start that fails shows why (and where the database is) instead, changes
// nothing, and ends the application with status 1 when the window closes.
class BootstrapApp final : public QWidget
{
    Q_OBJECT

public:
    enum class Phase { loading, loaded, failed };

    // The window opens at a phone-like size.
    static constexpr QSize initialSize{390, 844};

    BootstrapApp(platform::engine::EngineContext context, std::shared_ptr<OrientationRequests> orientation,
                 QString deviceModel, QWidget *parent = nullptr);
    ~BootstrapApp() override;

    // The plugins the host published (a missing one fails the start), analytics
    // and crash reporting (collection off until consent is read), the database
    // move, portrait only, then the four loads and the screen.
    QCoro::Task<> start();

    Phase phase() const { return _phase; }
    const QString &failure() const { return _failure; }
    HeaderCubit &headerCubit() const { return *_headerCubit; }
    CubitProvider *cubits() const { return _cubits.get(); }
    Pelzu *root() const { return _root; }
    const AppLocalizations &localizations() const { return *_localizations; }

    // Called on every change of the window's size.
    void didChangeMetrics();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    struct Loads;

    void fail(const QString &step, const QString &reason);
    // Takes every plugin App uses from the engine's registry; gives the keys
    // the host published nothing under.
    QStringList takePlugins();
    void showLoaded(Loads loads);
    void _updateAllowedOrientations();
    QSizeF logicalSize() const;

    platform::engine::EngineContext _context;
    std::shared_ptr<OrientationRequests> _orientation;
    const bool _isTablet;
    const AppLocalizations *_localizations;
    std::unique_ptr<HeaderCubit> _headerCubit;
    std::unique_ptr<CorePlugins> _corePlugins;
    std::unique_ptr<UiPlugins> _uiPlugins;
    std::shared_ptr<DatabaseThread> _database;
    std::unique_ptr<AppServices> _services;
    std::unique_ptr<CubitProvider> _cubits;
    QWidget *_spinner;
    QPointer<Pelzu> _root;
    Phase _phase = Phase::loading;
    QString _failure;
    QString _databasePath;
};

// App's start, from the engine's entry point: makes the window and starts it.
void runApp(platform::engine::EngineContext &context);

} // namespace app
