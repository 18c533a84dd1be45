/*
 * Shows one help topic at a time and keeps a Back history of topic indexes. Opening a file goes
 * through load(), which reuses the file already read or replaces it, and then goTo(), which
 * records the topic being left and redraws. render() derives the buttons, title and text from the
 * file, the current topic and the history, so a change to any of these must be followed by it. The
 * notice is separate state that render() does not touch.
 */
#include "help/help_window.h"

#include "help/help_topic_html.h"
#include "widgets/dialog_look.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

constexpr int FontPixels = 13;

} // namespace

HelpWindow::HelpWindow() : QWidget(nullptr, Qt::Window)
{
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("Справка"));
    setFont(dialogFont(FontPixels));
    resize(620, 520);

    backButton = new QPushButton(QStringLiteral("Назад"), this);
    backButton->setObjectName(QStringLiteral("backButton"));
    contentsButton = new QPushButton(QStringLiteral("Содержание"), this);
    contentsButton->setObjectName(QStringLiteral("contentsButton"));
    noticeLabel = new QLabel(this);
    noticeLabel->setObjectName(QStringLiteral("notice"));
    noticeLabel->setWordWrap(true);
    noticeLabel->setStyleSheet(QStringLiteral("color: #8b0000;"));
    topicTitleLabel = new QLabel(this);
    topicTitleLabel->setObjectName(QStringLiteral("topicTitle"));
    topicTitleLabel->setWordWrap(true);
    topicTitleLabel->setFont(dialogFont(FontPixels + 5, true));
    topicBrowser = new QTextBrowser(this);
    topicBrowser->setObjectName(QStringLiteral("text"));
    // Jumps are ours to follow: the browser must not try to load them.
    topicBrowser->setOpenLinks(false);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(backButton);
    buttons->addWidget(contentsButton);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(noticeLabel);
    layout->addWidget(topicTitleLabel);
    layout->addWidget(topicBrowser, 1);

    connect(backButton, &QPushButton::clicked, this, &HelpWindow::back);
    connect(contentsButton, &QPushButton::clicked, this, &HelpWindow::showContents);
    connect(topicBrowser, &QTextBrowser::anchorClicked, this, &HelpWindow::followLink);
    // With no file yet, this disables both buttons and hides the title.
    render();
}

void HelpWindow::openAt(const QString &path, quint32 context)
{
    // On failure load() has already put the reason in the notice and the path in the text area.
    if (!load(path))
        return;
    if (const std::optional<int> topic = m_file->topicForContextNumber(context)) {
        setNotice({});
        goTo(*topic);
        return;
    }
    goTo(m_file->contentsTopic());
    setNotice(QStringLiteral("В файле справки нет раздела с номером %1; показано содержание.")
                  .arg(context));
}

void HelpWindow::showMissing(const QString &fileName, const QStringList &lookedAt)
{
    // Has to come before the text is set, because the render() inside it clears the browser.
    forgetFile();
    setNotice(QStringLiteral("Файл справки %1 не найден").arg(fileName));
    topicBrowser->setPlainText(QStringLiteral("Файл искали здесь:\n") +
                               lookedAt.join(QLatin1Char('\n')));
}

bool HelpWindow::load(const QString &path)
{
    const QFileInfo info(path);
    // An unchanged path, time and size mean the parsed file is kept, and with it the current topic
    // and the history, so Back still works across repeated help requests.
    if (m_file && path == m_path && info.lastModified() == m_modified && info.size() == m_size)
        return true;
    // The old file goes before the new one is read, so a failed read leaves the window empty
    // rather than showing topics of another file under the error.
    forgetFile();
    try {
        m_file = winhelp::HelpFile::load(path);
    } catch (const winhelp::HelpFileError &e) {
        setNotice(QString::fromUtf8(e.what()));
        topicBrowser->setPlainText(QDir::toNativeSeparators(info.absoluteFilePath()));
        return false;
    }
    m_path = path;
    m_modified = info.lastModified();
    m_size = info.size();
    const QString title = m_file->title();
    setWindowTitle(title.isEmpty() ? QStringLiteral("Справка") : title);
    return true;
}

// The history and the current topic are indexes into the file's topics, so they are dropped
// together with it. The stored time and size may stay, since load() compares them only while a
// file is held.
void HelpWindow::forgetFile()
{
    m_file.reset();
    m_path.clear();
    m_history.clear();
    m_current.reset();
    setWindowTitle(QStringLiteral("Справка"));
    render();
}

void HelpWindow::goTo(int topic)
{
    // Going to the topic already shown adds no history entry, so Back does not appear to do
    // nothing.
    if (m_current == topic)
        return;
    if (m_current)
        m_history.append(*m_current);
    m_current = topic;
    render();
}

void HelpWindow::back()
{
    if (m_history.isEmpty())
        return;
    // Does not go through goTo(), which would push the topic being left and make Back swing
    // between two topics. From topic 4 to 7 the history is [4]; Back shows 4 and leaves it empty.
    m_current = m_history.takeLast();
    setNotice({});
    render();
}

void HelpWindow::showContents()
{
    if (!m_file)
        return;
    setNotice({});
    goTo(m_file->contentsTopic());
}

void HelpWindow::followLink(const QUrl &link)
{
    if (!m_file)
        return;
    const std::optional<quint32> hash = jumpOfLink(link);
    // A link of another scheme and a hash the file does not know end the same way: the notice
    // appears and the current topic stays.
    const std::optional<int> topic = hash ? m_file->topicForHash(*hash) : std::nullopt;
    if (!topic) {
        setNotice(QStringLiteral("Раздела, на который ведёт ссылка, в файле справки нет."));
        return;
    }
    setNotice({});
    goTo(*topic);
}

void HelpWindow::render()
{
    backButton->setEnabled(!m_history.isEmpty());
    contentsButton->setEnabled(m_file.has_value());
    if (!m_file || !m_current) {
        topicTitleLabel->clear();
        topicTitleLabel->hide();
        topicBrowser->clear();
        return;
    }
    const winhelp::Topic &topic = m_file->topic(*m_current);
    topicTitleLabel->setText(topic.title);
    topicTitleLabel->setVisible(!topic.title.isEmpty());
    topicBrowser->setHtml(topicHtml(topic));
}

void HelpWindow::setNotice(const QString &message)
{
    noticeLabel->setText(message);
    noticeLabel->setVisible(!message.isEmpty());
}
