#pragma once

#include "constants/app-theme.h"
#include "widgets/slide-overlay.widget.h"

#include <QList>
#include <QPointer>

#include <memory>

class QLabel;

namespace platform::plugins {
class StoreReview;
}
namespace platform::ui {
class FadingEdgeScrollArea;
}

namespace app {

class AppLocalizations;
class CubitProvider;
class IconButton;
class SvgImage;
class TextButton;

// Sizes of the slide-out menu.
struct AppMenuStyle
{
    int closeLeft;
    int closeBox;
    int closeIconSize;
    qreal logoWidth;
    int titleTop;
    int titleBottom;
    qreal titleFontSize;
    int entryPadding; // above and below each entry
    qreal entryFontSize;
    int versionPadding; // above and below the version line
    qreal versionFontSize;
};

namespace styles {
inline const AppMenuStyle appMenu{
    .closeLeft = 10,
    .closeBox = 66,
    .closeIconSize = 42,
    .logoWidth = 60,
    .titleTop = 10,
    .titleBottom = 40,
    .titleFontSize = 16,
    .entryPadding = 20,
    .entryFontSize = 16,
    .versionPadding = 10,
    .versionFontSize = 9,
};
} // namespace styles

// The full-screen menu that slides in from the left while MenuCubit is open:
// import, export, the companion's page, the website, the store review (only
// while the store offers one), the consent sheet, and the version line.
// Follows MenuCubit and ThemeCubit and opens the consent sheet through
// PrivacyPolicyCubit, all from `cubits`; `localizations` must outlive it.
class AppMenu final : public SlideOverlay
{
    Q_OBJECT

public:
    AppMenu(CubitProvider &cubits, const AppLocalizations &localizations,
            std::shared_ptr<platform::plugins::StoreReview> storeReview, QWidget *parent = nullptr,
            const AppMenuStyle &style = styles::appMenu);
    ~AppMenu() override;

    // The installed application's version (the project's version).
    static QString applicationVersion();

    IconButton *closeButton() const { return _close; }
    // In order: Import, Export, Pelzu Companion, App Website, Review, Privacy Consent.
    const QList<TextButton *> &entries() const { return _entries; }
    TextButton *reviewEntry() const { return _review; }
    QLabel *versionLine() const { return _version; }
    platform::ui::FadingEdgeScrollArea *scrollArea() const { return _scroll; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void _openMenu();
    void _closeMenu();
    void _launchWebsite(const QString &address);
    void askForReview();
    void applyTheme(const AppTheme &theme);
    TextButton *addEntry(const QString &text, std::function<void()> action);

    CubitProvider &_cubits;
    const AppLocalizations &_localizations;
    std::shared_ptr<platform::plugins::StoreReview> _inAppReview;
    AppMenuStyle _style;
    AppTheme _theme;

    IconButton *_close;
    SvgImage *_logo;
    QLabel *_title;
    platform::ui::FadingEdgeScrollArea *_scroll;
    QWidget *_entryColumn;
    QList<TextButton *> _entries;
    TextButton *_review = nullptr;
    QWidget *_reviewRow = nullptr;
    QLabel *_version;
    int _reviewQuery = 0; // the latest availability question; older answers are dropped
};

} // namespace app
