/*
 * Writes a topic's runs as rich text, with jumps as links in a scheme of their own, and parses
 * such a link back into its hash.
 */
#include "help/help_topic_html.h"

#include "help/winhelp/help_file.h"

namespace {

const QString JumpScheme = QStringLiteral("topic");

QString runHtml(const winhelp::TextRun &run)
{
    // Escaping has to come first, or the tags added below would be escaped too.
    QString html = run.text.toHtmlEscaped();
    html.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    html.replace(QLatin1Char('\t'), QLatin1String("&nbsp;&nbsp;&nbsp;&nbsp;"));
    if (run.italic)
        html = QLatin1String("<i>") + html + QLatin1String("</i>");
    if (run.bold)
        html = QLatin1String("<b>") + html + QLatin1String("</b>");
    // The hash is padded to eight hex digits, so 0x1A2B gives topic:00001a2b. The text goes in
    // last, so that a "%1" inside it is not taken for a placeholder.
    if (run.jump)
        html = QStringLiteral("<a href=\"%1:%2\">%3</a>")
                   .arg(JumpScheme)
                   .arg(*run.jump, 8, 16, QLatin1Char('0'))
                   .arg(html);
    return html;
}

} // namespace

QString topicHtml(const winhelp::Topic &topic)
{
    QString html;
    for (const winhelp::Paragraph &paragraph : topic.paragraphs) {
        html += QLatin1String("<p>");
        for (const winhelp::TextRun &run : paragraph.runs)
            html += runHtml(run);
        html += QLatin1String("</p>\n");
    }
    return html;
}

std::optional<quint32> jumpOfLink(const QUrl &link)
{
    if (link.scheme() != JumpScheme)
        return std::nullopt;
    bool ok = false;
    const quint32 hash = link.path().toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    return hash;
}
