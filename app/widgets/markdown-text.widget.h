#pragma once

#include <QColor>
#include <QLabel>

#include <optional>

namespace app {

// How a short Markdown text is drawn: its paragraph style, and the colours of
// its bold parts and links.
struct MarkdownStyle
{
    std::optional<qreal> fontSize; // none: the default size
    int fontWeight = 400;
    QColor color;
    QColor boldColor; // invalid: the paragraph colour
    QColor linkColor;
    Qt::Alignment alignment = Qt::AlignHCenter;
};

// A short Markdown text (bold and links), read by Qt's Markdown reader and
// shown as wrapped rich text. A tapped link is reported, never opened here.
class MarkdownText final : public QLabel
{
    Q_OBJECT

public:
    MarkdownText(QString markdown, const MarkdownStyle &style, QWidget *parent = nullptr);

    void setMarkdownStyle(const MarkdownStyle &style);
    const QString &markdown() const { return _markdown; }

    // The text as HTML for `style`: Markdown read by QTextDocument, colours
    // and alignment applied to its fragments.
    static QString toHtml(const QString &markdown, const MarkdownStyle &style);

Q_SIGNALS:
    void linkTapped(const QString &target);

private:
    QString _markdown;
};

} // namespace app
