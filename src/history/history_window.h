#pragma once

#include "daylog/day_file_reader.h"
#include "history/history_plot.h"

#include <QDateTime>
#include <QMainWindow>
#include <QTimer>
#include <functional>

class ErrorReport;
class HistoryChart;
class QLabel;

// "История показаний": a day's detail log as a chart, read at a cursor, its
// shown range saved as CSV or the chart as a picture. While the file shown is
// today's, the window reads it again when it changes, at most once a second,
// keeping the span the user chose.
class HistoryWindow final : public QMainWindow
{
    Q_OBJECT
public:
    // todaysPath: today's day file as the detail log names it now.
    HistoryWindow(ErrorReport &errors, std::function<QString()> todaysPath,
                  QWidget *parent = nullptr);
    ~HistoryWindow() override;

    void setStyle(const HistoryStyle &style);

    // Shows a day file over the whole day. A file that cannot be read leaves
    // an empty chart and says why in the status line.
    void openFile(const QString &path);
    void openToday();
    QString shownFile() const { return m_path; }
    const DayRecord &record() const { return m_record; }
    HistoryChart *chart() const { return m_chart; }
    QString readoutText() const;
    QString statusText() const;

    // The file dialogs: the chosen path, or empty when cancelled. Tests put
    // scripted ones in their place.
    using OpenPicker = std::function<QString(QWidget *parent, const QString &directory)>;
    using SavePicker = std::function<QString(QWidget *parent, const QString &caption,
                                             const QString &proposed, const QString &filter)>;
    void setPickers(OpenPicker open, SavePicker save);
    void setHelp(std::function<void()> showHelp) { m_showHelp = std::move(showHelp); }

    // "Открыть…", "Сохранить CSV…" (the points of the span shown),
    // "Сохранить рисунок…" (PNG). A file that cannot be written raises.
    void chooseFile();
    void saveCsv();
    void savePicture();
    // Reads the shown file again when it is today's and changed since it was read.
    void followFile();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    // The day file's and its journal's sizes and times: the newest seconds
    // reach the journal first.
    struct FileStamp {
        qint64 size = -1;
        QDateTime modified;
        qint64 journalSize = -1;
        QDateTime journalModified;
        bool operator==(const FileStamp &) const = default;
    };
    static FileStamp stampOf(const QString &path);
    void readShownFile();
    void showCursorPoint(qsizetype point);
    bool showsToday() const;
    QString proposedName(const QString &suffix) const;

    ErrorReport &m_errors;
    std::function<QString()> m_todaysPath;
    std::function<void()> m_showHelp;
    OpenPicker m_pickOpen;
    SavePicker m_pickSave;
    DayRecord m_record;
    QString m_path;
    QString m_fault;
    FileStamp m_stamp;
    HistoryChart *m_chart;
    QLabel *m_readout;
    QLabel *m_status;
    QTimer m_followTimer;
};
