#pragma once

#include "help/winhelp/help_file.h"

#include <QDateTime>
#include <QList>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QTextBrowser;
class QUrl;

// The program's help window: one topic of a help file at a time, its jumps as
// links, Back and Contents. Problems with the file are said here, in the
// window, not in the program's error report.
class HelpWindow final : public QWidget
{
    Q_OBJECT
public:
    HelpWindow();

    // Shows the topic of a context number in the file at path, reading the file
    // again when it changed since it was last read. A file without that
    // context opens at its contents topic and says so.
    void openAt(const QString &path, quint32 context);
    // Says that no file of that name was found, and where it was looked for.
    void showMissing(const QString &fileName, const QStringList &lookedAt);

    void back();
    void showContents();
    // Follows a link of the topic's text.
    void followLink(const QUrl &link);
    // The topic shown (an index into the file's topics), if any.
    std::optional<int> currentTopic() const { return m_current; }

    QPushButton *backButton;
    QPushButton *contentsButton;
    QLabel *noticeLabel;     // what went wrong, hidden when nothing did
    QLabel *topicTitleLabel; // the title of the topic shown
    QTextBrowser *topicBrowser;

private:
    bool load(const QString &path);
    void goTo(int topic);
    void render();
    void setNotice(const QString &message);
    void forgetFile();

    std::optional<winhelp::HelpFile> m_file;
    QString m_path;
    QDateTime m_modified;
    qint64 m_size = -1;
    QList<int> m_history; // topics to go Back to, the latest last
    std::optional<int> m_current;
};
