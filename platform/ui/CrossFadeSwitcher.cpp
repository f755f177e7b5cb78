/*
 * Keeps a stack of layers, each a page with its own AnimatedValue opacity; the last layer is the
 * current page and earlier ones are leaving. setPage() either swaps a same-kind page into the
 * current layer or retires the staying layers and pushes one that fades in. Opacity changes reach
 * pages through applyOpacity(), and a retired layer deletes itself once its opacity settles at
 * zero.
 */
#include "platform/ui/CrossFadeSwitcher.h"

#include <QGraphicsOpacityEffect>
#include <QStyle>

#include <algorithm>

namespace platform::ui {

CrossFadeSwitcher::CrossFadeSwitcher(QWidget *parent)
    : QWidget(parent)
{
}

CrossFadeSwitcher::~CrossFadeSwitcher()
{
    // Each opacity is disconnected first, so a value change or settle during teardown never runs
    // the lambdas that touch _layers.
    for (Layer &layer : _layers)
        layer.opacity->disconnect(this);
}

void CrossFadeSwitcher::setStyle(const CrossFadeStyle &style)
{
    _style = style;
    for (Layer &layer : _layers)
        if (layer.page)
            place(layer.page);
}

QWidget *CrossFadeSwitcher::page() const
{
    // A leaving last layer means the latest setPage() passed no page, so nothing is current.
    return _layers.empty() || _layers.back().leaving ? nullptr : _layers.back().page.data();
}

std::vector<QWidget *> CrossFadeSwitcher::pages() const
{
    std::vector<QWidget *> pages;
    for (const Layer &layer : _layers)
        if (layer.page)
            pages.push_back(layer.page);
    return pages;
}

qreal CrossFadeSwitcher::opacityOf(const QWidget *page) const
{
    for (const Layer &layer : _layers)
        if (layer.page == page)
            return layer.opacity->value();
    return 0;
}

void CrossFadeSwitcher::setPage(QWidget *page, const QString &kind, Motion motion)
{
    const bool sameKind = page && !_layers.empty() && !_layers.back().leaving && kind == _kind;
    _kind = kind;
    if (page) {
        page->setParent(this);
        place(page);
        page->show();
        page->raise();
    }

    if (sameKind) {
        // Same kind: the new page takes the old one's place and opacity.
        Layer &current = _layers.back();
        // The old page goes at once, but the layer keeps its opacity, so a fade-in under way
        // carries on with the new page.
        delete current.page;
        current.page = page;
        AnimatedValue *opacity = current.opacity;
        applyOpacity(current);
        if (motion == Motion::Jump) {
            for (Layer &layer : _layers)
                if (layer.leaving) {
                    delete layer.page;
                    drop(layer.opacity);
                }
            std::erase_if(_layers, [](const Layer &layer) { return layer.leaving; });
            opacity->jumpTo(1);
        }
        updateGeometry();
        return;
    }

    // A Jump deletes every layer now; otherwise each staying layer is retired to fade out beneath
    // the new one.
    if (motion == Motion::Jump) {
        for (Layer &layer : _layers) {
            delete layer.page;
            drop(layer.opacity);
        }
        _layers.clear();
    } else {
        // Collected first: a layer already at opacity 0 gets a zero duration in retire(), settles
        // at once and is erased from _layers, which would break a loop over it.
        std::vector<AnimatedValue *> staying;
        for (const Layer &layer : _layers)
            if (!layer.leaving)
                staying.push_back(layer.opacity);
        for (AnimatedValue *opacity : staying)
            retire(opacity);
    }

    if (page) {
        auto *opacity = new AnimatedValue(motion == Motion::Jump ? 1 : 0, this);
        _layers.push_back(Layer{page, opacity, false});
        // The layer is looked up by its opacity on each change, since erasing and reallocation
        // leave no Layer reference valid.
        connect(opacity, &AnimatedValue::valueChanged, this, [this, opacity] {
            for (Layer &layer : _layers)
                if (layer.opacity == opacity)
                    applyOpacity(layer);
        });
        applyOpacity(_layers.back());
        opacity->moveTo(1, motion, _style.duration, _style.curve);
    }
    updateGeometry();
}

void CrossFadeSwitcher::retire(AnimatedValue *opacity)
{
    for (Layer &layer : _layers)
        if (layer.opacity == opacity)
            layer.leaving = true;
    connect(opacity, &AnimatedValue::settled, this, [this, opacity](qreal value) {
        // Only a settle at zero ends the fade-out and removes the layer.
        if (value > 0)
            return;
        const auto it = std::find_if(_layers.begin(), _layers.end(),
                                     [opacity](const Layer &layer) { return layer.opacity == opacity; });
        if (it == _layers.end())
            return;
        if (it->page)
            it->page->deleteLater();
        _layers.erase(it);
        drop(opacity);
    });
    // The remaining share of the fade takes the remaining share of the time.
    const auto duration = std::chrono::milliseconds(qint64(_style.duration.count() * opacity->value()));
    opacity->moveTo(0, Motion::Animate, duration, _style.curve);
}

void CrossFadeSwitcher::drop(AnimatedValue *opacity)
{
    opacity->disconnect(this);
    opacity->deleteLater();
}

void CrossFadeSwitcher::applyOpacity(Layer &layer)
{
    if (!layer.page)
        return;
    const qreal value = layer.opacity->value();
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(layer.page->graphicsEffect());
    if (value >= 1) {
        // Fully shown pages paint directly, without an offscreen pass.
        if (effect)
            layer.page->setGraphicsEffect(nullptr);
        return;
    }
    if (!effect) {
        effect = new QGraphicsOpacityEffect(layer.page);
        layer.page->setGraphicsEffect(effect);
    }
    effect->setOpacity(value);
}

void CrossFadeSwitcher::place(QWidget *page)
{
    const QSizePolicy policy = page->sizePolicy();
    const QSize hint = page->sizeHint().expandedTo(page->minimumSizeHint());
    QSize size = this->size();
    // Example: a page with a fixed 200×100 hint in a 500×300 switcher gets 200×100 and is aligned
    // by the style; an axis that can grow takes the switcher's size.
    if (!(policy.horizontalPolicy() & QSizePolicy::GrowFlag) && hint.width() > 0)
        size.setWidth(std::min(hint.width(), width()));
    if (!(policy.verticalPolicy() & QSizePolicy::GrowFlag) && hint.height() > 0)
        size.setHeight(std::min(hint.height(), height()));
    // The page's own minimum wins over its maximum and over the switcher's size.
    size = size.boundedTo(page->maximumSize()).expandedTo(page->minimumSize());
    page->setGeometry(QStyle::alignedRect(layoutDirection(), _style.alignment, size, rect()));
}

void CrossFadeSwitcher::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    for (Layer &layer : _layers)
        if (layer.page)
            place(layer.page);
}

QSize CrossFadeSwitcher::sizeHint() const
{
    // Hints follow the current page only, so a leaving page never sizes the switcher.
    QWidget *current = page();
    return current ? current->sizeHint() : QSize();
}

QSize CrossFadeSwitcher::minimumSizeHint() const
{
    QWidget *current = page();
    return current ? current->minimumSizeHint() : QSize();
}

} // namespace platform::ui
