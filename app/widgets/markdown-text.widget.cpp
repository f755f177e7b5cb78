/*
 * Turns a stored Markdown string into coloured, aligned HTML for a QLabel. The constructor fixes
 * the label's rich-text and link behaviour; setMarkdownStyle sets the label's font and alignment
 * and regenerates the text through toHtml. toHtml lets Qt parse the Markdown, then rewrites each
 * block's and each fragment's format before exporting HTML, so the style is applied after parsing
 * rather than written into the Markdown.
 */
#include "widgets/markdown-text.widget.h"

#include "widgets/app-fonts.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

namespace app {

namespace {
// Used whenever a style leaves fontSize empty, both for the label font and for the document's
// default font, so the two always agree.
constexpr qreal defaultFontSize = 14;
} // namespace

MarkdownText::MarkdownText(QString markdown, const MarkdownStyle &style, QWidget *parent)
    : QLabel(parent)
    , _markdown(std::move(markdown))
{
    setTextFormat(Qt::RichText);
    setWordWrap(true);
    // Links are never followed by the label; activation is forwarded as linkTapped with the link's
    // target.
    setOpenExternalLinks(false);
    setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    connect(this, &QLabel::linkActivated, this, &MarkdownText::linkTapped);
    setMarkdownStyle(style);
}

void MarkdownText::setMarkdownStyle(const MarkdownStyle &style)
{
    const qreal size = style.fontSize.value_or(defaultFontSize);
    setFont(textFont(size, QFont::Weight(style.fontWeight)));
    setAlignment(style.alignment);
    // The HTML is rebuilt from the stored Markdown on every style change, so new colours reach
    // text that has already been converted.
    setText(toHtml(_markdown, style));
}

QString MarkdownText::toHtml(const QString &markdown, const MarkdownStyle &style)
{
    QTextDocument document;
    // The label's font, so the HTML does not carry another size.
    document.setDefaultFont(textFont(style.fontSize.value_or(defaultFontSize), QFont::Weight(style.fontWeight)));
    // MarkdownNoHTML makes raw HTML inside the Markdown plain text instead of markup.
    document.setMarkdown(markdown, QTextDocument::MarkdownNoHTML);

    const QColor bold = style.boldColor.isValid() ? style.boldColor : style.color;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QTextCursor cursor(block);
        QTextBlockFormat blockFormat = block.blockFormat();
        blockFormat.setAlignment(style.alignment);
        // Zeroed margins keep paragraphs tight, since Qt's Markdown reader gives blocks spacing of
        // their own.
        blockFormat.setTopMargin(0);
        blockFormat.setBottomMargin(0);
        cursor.setBlockFormat(blockFormat);
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            QTextCharFormat format = fragment.charFormat();
            QColor color = style.color;
            if (format.isAnchor()) {
                color = style.linkColor;
                format.setFontUnderline(false);
            } else if (format.fontWeight() > QFont::Normal) {
                color = bold;
            }
            format.setForeground(color);
            QTextCursor span(&document);
            span.setPosition(fragment.position());
            span.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            span.setCharFormat(format);
        }
    }
    // Links are told by their colour alone.
    return document.toHtml().replace(QStringLiteral("<a href="),
                                     QStringLiteral("<a style=\"text-decoration:none\" href="));
}

} // namespace app
