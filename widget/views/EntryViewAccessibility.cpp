/*
 * Exposes PelzuWidgetEntryView to Qt accessibility through a factory that is installed once. The
 * view's interface is a Grouping whose children are the targets shown now, in reading order. Each
 * child is a PartAccessible that reads its label and rectangle from the view on demand. Children
 * are registered lazily, one per target, and are deleted with the view's interface.
 */
#include "widget/views/EntryViewAccessibility.h"

#include "widget/WidgetStrings.h"
#include "widget/views/PelzuWidgetEntryView.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>

#include <array>

namespace widget {

namespace {

using Target = PelzuWidgetEntryView::Target;

// Reading order of the children; Target::none is left out because it is never a part.
constexpr std::array targets{Target::card, Target::ring, Target::shutdown, Target::reboot, Target::sleep, Target::lock};

QString label(const PelzuWidgetEntryView &view, Target target)
{
    switch (target) {
    case Target::card:
        return view.entry() && view.entry()->device ? view.entry()->device->device.name : QString();
    case Target::ring:
        return WidgetStrings::text(u"wakeUp");
    case Target::shutdown:
        return WidgetStrings::text(u"shutdown");
    case Target::reboot:
        return WidgetStrings::text(u"reboot");
    case Target::sleep:
        return WidgetStrings::text(u"sleep");
    case Target::lock:
        return WidgetStrings::text(u"lock");
    case Target::none:
        return {};
    }
    Q_UNREACHABLE();
}

// The parts shown now, in reading order.
QList<Target> shownTargets(const PelzuWidgetEntryView &view)
{
    QList<Target> shown;
    // targetRect is empty when the view is redacted, has no device, or lacks the grid for a tile,
    // so those targets are skipped.
    for (const Target target : targets)
        if (!view.targetRect(target).isEmpty())
            shown.append(target);
    return shown;
}

class PartAccessible final : public QAccessibleInterface
{
public:
    PartAccessible(PelzuWidgetEntryView *view, Target target)
        : _view(view)
        , _target(target)
    {
    }

    // Valid only while the view exists and still shows this part; the QPointer becomes null once
    // the view is deleted.
    bool isValid() const override { return _view && !_view->targetRect(_target).isEmpty(); }
    QObject *object() const override { return nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(_view); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text kind) const override
    {
        return kind == QAccessible::Name && _view ? label(*_view, _target) : QString();
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override
    {
        if (!_view)
            return {};
        // targetRect is in widget coordinates; the top-left is mapped to screen coordinates and
        // the size is kept.
        const QRect local = _view->targetRect(_target).toAlignedRect();
        return QRect(_view->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override
    {
        // The card opens a link; every other shown part runs an intent.
        return _target == Target::card ? QAccessible::Link : QAccessible::Button;
    }
    QAccessible::State state() const override { return {}; }

    Target target() const { return _target; }

private:
    QPointer<PelzuWidgetEntryView> _view;
    Target _target;
};

class EntryViewAccessible final : public QAccessibleWidget
{
public:
    explicit EntryViewAccessible(PelzuWidgetEntryView *view)
        : QAccessibleWidget(view, QAccessible::Grouping)
    {
    }

    ~EntryViewAccessible() override
    {
        for (const QAccessible::Id id : std::as_const(_parts))
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return int(shownTargets(*view()).size()); }
    QAccessibleInterface *child(int index) const override
    {
        const QList<Target> shown = shownTargets(*view());
        if (index < 0 || index >= shown.size())
            return nullptr;
        const Target target = shown[index];
        // Registered once per part, so assistive technology sees stable objects.
        auto &id = _parts[int(target)];
        // An id of 0 means this target is not yet registered; the new PartAccessible then goes to
        // Qt's registry.
        if (id == 0)
            id = QAccessible::registerAccessibleInterface(new PartAccessible(view(), target));
        return QAccessible::accessibleInterface(id);
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // Only PartAccessible children are recognised; the result is the part's position among the
        // targets shown now, or -1 when it is hidden.
        const auto *part = dynamic_cast<const PartAccessible *>(child);
        return part ? int(shownTargets(*view()).indexOf(part->target())) : -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        // x and y are screen coordinates; they are mapped into the view before hit-testing, so the
        // ring's round area applies.
        const Target target = view()->targetAt(view()->mapFromGlobal(QPoint(x, y)));
        const qsizetype index = shownTargets(*view()).indexOf(target);
        return index < 0 ? nullptr : child(int(index));
    }

private:
    PelzuWidgetEntryView *view() const { return static_cast<PelzuWidgetEntryView *>(widget()); }

    // Keyed by the Target's int value; mutable because the const child() registers parts lazily.
    mutable QHash<int, QAccessible::Id> _parts;
};

QAccessibleInterface *entryViewFactory(const QString &className, QObject *object)
{
    // Answers only for PelzuWidgetEntryView widgets; returning nullptr leaves every other class to
    // Qt's remaining factories.
    if (className == QLatin1String(PelzuWidgetEntryView::staticMetaObject.className()) && object &&
        object->isWidgetType())
        return new EntryViewAccessible(static_cast<PelzuWidgetEntryView *>(object));
    return nullptr;
}

} // namespace

void installEntryViewAccessibility()
{
    // The function-local static runs its lambda once, however many views call this function.
    static const bool installed = [] {
        QAccessible::installFactory(&entryViewFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace widget
