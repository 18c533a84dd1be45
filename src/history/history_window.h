#pragma once

#include "daylog/day_file_reader.h"
#include "history/history_picture.h"

#include <QDateTime>
#include <QMainWindow>
#include <QTimer>
#include <functional>

class ErrorReport;
class HistoryChart;
class QAction;
class QLabel;
class QStackedWidget;
class QThread;

// "История показаний": a day's detail log as a chart, read at a cursor, its
// shown range saved as CSV or the chart as a picture. While the file shown is
// today's, the window reads it again when it changes, at most once a second,
// keeping the span the user chose. Files are read on a thread of their own,
// so that a large or slow one never holds up the ticks; the record goes when
// the window is closed.
class HistoryWindow final : public QMainWindow
{
    Q_OBJECT
public:
    // todaysPath: today's day file as the detail log names it now.
    HistoryWindow(ErrorReport &errors, std::function<QString()> todaysPath,
                  QWidget *parent = nullptr);
    ~HistoryWindow() override;

    void setStyle(const HistoryStyle &style);

    // Shows a day file over the whole day once it is read. A file that
    // cannot be read, or is not a day file, leaves the chart on show as it
    // was and says why in the status line; with no chart on show, it says
    // why in the window too. No file for today says "Сегодня записей нет"
    // and offers "Открыть…".
    void openFile(const QString &path);
    void openToday();
    QString shownFile() const { return m_path; }
    const DayRecord &record() const { return m_record; }
    HistoryChart *chart() const { return m_chart; }
    QString readoutText() const;
    QString statusText() const;
    // Whether a file is being read.
    bool isReading() const { return m_reader != nullptr; }

    // The file dialogs: the chosen path, or empty when cancelled. Tests put
    // scripted ones in their place.
    using OpenPicker = std::function<QString(QWidget *parent, const QString &directory)>;
    using SavePicker = std::function<QString(QWidget *parent, const QString &caption,
                                             const QString &proposed, const QString &filter)>;
    void setPickers(OpenPicker open, SavePicker save);
    void setHelp(std::function<void()> showHelp) { m_showHelp = std::move(showHelp); }

    // The open dialog's filter: day files first. Qt takes only ASCII in a
    // filter's pattern, so the name's letters are wildcards.
    static QString dayFileFilter();

    // "Открыть…" (Ctrl+O), "Сохранить CSV…" (Ctrl+S, the points of the span
    // shown; with none, the status line says so and nothing is written),
    // "Сохранить рисунок…" (Ctrl+Shift+S, PNG). A file that cannot be
    // written raises. The save dialog starts in the shown file's folder, or
    // where the user may write when that folder is not writable.
    void chooseFile();
    void saveCsv();
    void savePicture();
    // Reads the shown file again when it is today's (by its day, wherever it
    // lies) and it or its journal changed since it was read.
    void followFile();

signals:
    // A reading of the shown file has ended and what it gave is on show.
    void fileRead();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // The day file's and its journal's sizes and times: the newest seconds
    // reach the journal first.
    struct FileStamp {
        qint64 size = -1;
        QDateTime modified;
        qint64 journalSize = -1;
        QDateTime journalModified;
        bool operator==(const FileStamp &) const = default;
        bool missing() const { return size < 0 && journalSize < 0; }
    };
    struct Reading;
    static FileStamp stampOf(const QString &path);
    void readFile(const QString &path);
    void showReading(const QString &path, Reading &reading);
    void showCursorPoint(qsizetype point);
    bool isTodaysOwnFile(const QString &path) const;
    bool showsToday() const;
    QString proposedName(const QString &suffix) const;
    // Keeps the keyboard here after a save that failed: the error box must
    // not take it.
    void keepFocusAfter(const std::function<void()> &save);

    ErrorReport &m_errors;
    std::function<QString()> m_todaysPath;
    std::function<void()> m_showHelp;
    OpenPicker m_pickOpen;
    SavePicker m_pickSave;
    DayRecord m_record;
    QString m_path; // the file on show, read or refused
    QString m_fault;
    QString m_wanted;       // the file being read, until it is on show
    bool m_opening = false; // the reading opens a file: shown over the whole day
    FileStamp m_stamp;
    HistoryChart *m_chart;
    QStackedWidget *m_pages;
    QLabel *m_notice;
    QLabel *m_readout;
    QLabel *m_status;
    QAction *m_fullScaleAction;
    QTimer m_followTimer;
    QThread *m_reader = nullptr;
    bool m_readAgain = false;
};
