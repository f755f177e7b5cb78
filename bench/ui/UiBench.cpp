// What one frame of a gesture costs: the controller's step, the relayout it
// causes and the paint of the window, rendered offscreen into an image the
// size of the window.
#include "platform/ui/SlidingPanel.h"
#include "platform/ui/SlidingPanelController.h"
#include "platform/ui/SwipeController.h"
#include "platform/ui/SwipeGroup.h"
#include "platform/ui/SwipeRow.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

namespace {

using namespace platform::ui;

QWidget *filled(const QColor &color)
{
    auto *widget = new QWidget;
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    widget->setPalette(palette);
    return widget;
}

// A row's content like a device row: a filled card with two lines of text.
QWidget *card(int i)
{
    QWidget *widget = filled(QColor(0xFFFFFFFF));
    widget->setFixedHeight(68);
    auto *layout = new QVBoxLayout(widget);
    layout->addWidget(new QLabel(QStringLiteral("Device %1").arg(i)));
    layout->addWidget(new QLabel(QStringLiteral("AA:BB:CC:DD:EE:%1").arg(i % 100, 2, 10, QLatin1Char('0'))));
    return widget;
}

void render(QWidget &window, QImage &image)
{
    QPainter painter(&image);
    window.render(&painter);
}

// One frame of a panel drag: the sheet, its shadow, the backdrop and the
// body move; everything visible is painted again.
void BM_PanelDragFrame(benchmark::State &state)
{
    const QSize size(int(state.range(0)), int(state.range(1)));
    QWidget window;
    window.resize(size);
    auto *panel = new SlidingPanel(&window);
    panel->resize(size);
    panel->setBody(filled(QColor(0xFFF5F5F5)));
    auto *content = filled(QColor(0xFFFFFFFF));
    auto *layout = new QVBoxLayout(content);
    for (int i = 0; i < 10; ++i)
        layout->addWidget(card(i));
    panel->setContent(content);
    panel->setOpenHeight(size.height() * 0.88);
    panel->setSheetColor(Qt::white, Motion::Jump);
    window.show();
    SlidingPanelController *controller = panel->controller();
    controller->open(Motion::Jump);
    controller->beginDrag();
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    qreal step = 3;
    for (auto _ : state) {
        if (controller->position() <= 0.2 || controller->position() >= 1)
            step = -step;
        controller->dragBy(step);
        render(window, image);
        benchmark::DoNotOptimize(image.constBits());
    }
    controller->endDrag(0);
}
BENCHMARK(BM_PanelDragFrame)->Args({390, 844})->Args({1024, 768})->Unit(benchmark::kMicrosecond);

// One step of a row swipe in a list of visible rows: the row's content moves
// and its actions are painted; the frame is the whole list.
void BM_SwipeRowDragStep(benchmark::State &state)
{
    QWidget window;
    window.resize(390, 844);
    auto *layout = new QVBoxLayout(&window);
    layout->setSpacing(0);
    SwipeGroup group;
    SwipeRowConfig config;
    SwipeActionPane end{.extentRatio = 0.3, .actions = {}, .dismissal = SwipeDismissal{}};
    end.actions.push_back(SwipeAction{.label = QStringLiteral("Edit"), .background = QColor(0xFF000000)});
    end.actions.push_back(SwipeAction{.label = QStringLiteral("Delete"), .background = QColor(0xFFF44336)});
    config.endPane = end;
    std::vector<SwipeRow *> rows;
    for (int i = 0; i < 12; ++i) {
        auto *row = new SwipeRow(&group);
        row->setKey(QString::number(i));
        row->setConfig(config);
        row->setContent(card(i));
        layout->addWidget(row);
        rows.push_back(row);
    }
    window.show();
    layout->activate();
    SwipeController *row = group.controller(QStringLiteral("5"), config);
    row->beginDrag(rows[5]->width());
    QImage image(window.size(), QImage::Format_ARGB32_Premultiplied);
    qreal step = -2;
    for (auto _ : state) {
        if (row->offset() <= -0.6 || row->offset() >= 0)
            step = -step;
        row->dragBy(step);
        render(window, image);
        benchmark::DoNotOptimize(image.constBits());
    }
    row->endDrag(0);
}
BENCHMARK(BM_SwipeRowDragStep)->Unit(benchmark::kMicrosecond);

// Looking a row's state up by key among ten thousand keys, most at rest.
void BM_SwipeStateLookup(benchmark::State &state)
{
    SwipeGroup group;
    SwipeRowConfig config;
    config.endPane = SwipeActionPane{.extentRatio = 0.3, .actions = {}, .dismissal = std::nullopt};
    group.open(QStringLiteral("5000"), config, SwipeSide::End, Motion::Jump);
    int key = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(group.find(QString::number(key)));
        key = (key + 1) % 10000;
    }
}
BENCHMARK(BM_SwipeStateLookup);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
