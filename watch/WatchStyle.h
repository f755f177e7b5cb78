#pragma once

#include <QFont>
#include <QScrollArea>
#include <QScrollBar>

namespace watch {

// Sizes of the watch views are given in watch points; on the desktop one point is drawn
// `scale` pixels wide so the small face stays readable.
struct WatchStyle
{
    static constexpr qreal scale = 1.5;
    // The watch face the window shows, in points.
    static constexpr qreal faceWidth = 198;
    static constexpr qreal faceHeight = 242;

    static constexpr qreal px(qreal points) { return points * scale; }

    static QFont font(qreal points, QFont::Weight weight)
    {
        QFont font;
        font.setPixelSize(qRound(px(points)));
        font.setWeight(weight);
        return font;
    }
    // A vertical scroll area over `content` that lets the window's gradient through and
    // shows a thin indicator instead of the desktop's scroll bar.
    static QScrollArea *scrollArea(QWidget *content, QWidget *parent = nullptr)
    {
        auto *scroll = new QScrollArea(parent);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        scroll->setWidget(content);
        // setWidget() turns the content's background on; both stay see-through.
        content->setAutoFillBackground(false);
        scroll->viewport()->setAutoFillBackground(false);
        scroll->verticalScrollBar()->setStyleSheet(QStringLiteral(
            "QScrollBar:vertical { width: 4px; background: transparent; margin: 0; }"
            "QScrollBar::handle:vertical { background: rgba(255, 255, 255, 90); border-radius: 2px; min-height: 24px; }"
            "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
            "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }"));
        return scroll;
    }
    // Digits of equal width for MAC texts.
    static QFont monospacedDigits(qreal points)
    {
        QFont font(QStringLiteral("DejaVu Sans Mono"));
        font.setStyleHint(QFont::Monospace);
        font.setPixelSize(qRound(px(points)));
        return font;
    }
};

} // namespace watch
