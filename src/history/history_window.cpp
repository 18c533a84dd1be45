/*
 * Shows one day's log as a chart with a read-out and a status line, and saves the shown span as
 * CSV or the chart as PNG. A wish to open a file goes through readFile to a worker thread, which
 * fills a shared Reading; the thread's finished signal brings it back to the window's thread,
 * where showReading moves it into m_record and tells the chart. The chart is given the address of
 * m_record once, so a change of the record must be followed by recordChanged. m_wanted names the
 * file being read, and emptying it cancels the result. While the window is visible, a timer calls
 * followFile, which takes the same path but keeps the span.
 */
#include "history/history_window.h"

#include "core/app_error.h"
#include "daylog/day_csv.h"
#include "daylog/day_journal.h"
#include "history/history_chart.h"
#include "history/history_readout.h"
#include "platform/error_report.h"
#include "platform/freed_memory.h"
#include "platform/regular_file.h"
#include "widgets/frame_placement.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageWriter>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryFile>
#include <QThread>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int FollowEveryMs = 1000;
constexpr QSize WantedSize(1000, 640);
// Room left for the window manager's frame before the frame is known.
constexpr QSize FrameAllowance(16, 64);

// A file the user chose, written whole; a failure raises the program's text.
void writeChosenFile(const QString &path, const QByteArray &bytes)
{
    QString fault;
    if (!replaceFileWhole(path, bytes, fault))
        throw AppError(QStringLiteral("Не удалось записать файл %1: %2")
                           .arg(QFileInfo(path).fileName(), fault));
}

// Whether a new file can be made in the folder: tried, since permissions
// alone do not tell (a read-only mount, another owner's state directory).
bool folderTakesFiles(const QString &folder)
{
    if (!QFileInfo(folder).isDir())
        return false;
    // Qt puts unique characters in place of XXXXXX, so no existing file is touched, and the probe
    // is removed when it goes out of scope.
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".ortavix-probe-XXXXXX")));
    return probe.open();
}

QString writableFolder(const QString &preferred)
{
    // The first folder that takes a file wins. If none does, the preferred one is returned all the
    // same, so the dialog has a place to start and the write itself reports the failure.
    for (const QString &folder :
         {preferred, QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
          QDir::homePath(), QDir::tempPath()})
        if (!folder.isEmpty() && folderTakesFiles(folder))
            return folder;
    return preferred;
}

QRect availableArea(const QWidget &window)
{
    // Without a screen a plausible rectangle stands in, so the size arithmetic in the constructor
    // stays positive.
    const QScreen *screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

// The frame's corner that puts it in the middle of the area, its top-left
// corner inside it when it is larger.
QPoint placeInside(const QRect &area, QSize outer)
{
    // In an area 1920 wide, a frame 1016 wide starts 452 from the left; in one 800 wide the half
    // difference is -108, which max turns into 0.
    return {area.left() + std::max(0, (area.width() - outer.width()) / 2),
            area.top() + std::max(0, (area.height() - outer.height()) / 2)};
}

} // namespace

// What one reading gives. The window's thread sets the stamp before the worker starts, the worker
// fills the rest, and the window's thread looks at it only after finished, so no lock is needed.
// Both sides hold it by shared_ptr, so it outlives whichever lets go first.
struct HistoryWindow::Reading {
    DayRecord record;
    QString fault;
    bool failed = false; // the file could not be read, or is not a day file
    FileStamp stamp;     // the file's as it was before the reading
};

// The toolbar is built before the chart, though its commands use m_chart: they look the member up
// when triggered, which cannot happen before the constructor is done.
HistoryWindow::HistoryWindow(ErrorReport &errors, std::function<QString()> todaysPath,
                             QWidget *parent)
    : QMainWindow(parent), m_errors(errors), m_todaysPath(std::move(todaysPath))
{
    setObjectName(QStringLiteral("HistoryWindow"));
    setWindowTitle(QStringLiteral("История показаний"));
    const QRect area = availableArea(*this);
    // In an area of 800 by 600 the window becomes 784 by 536; in one of 1920 by 1080 it gets the
    // full 1000 by 640.
    resize(std::min(WantedSize.width(), area.width() - FrameAllowance.width()),
           std::min(WantedSize.height(), area.height() - FrameAllowance.height()));
    new FramePlacement(*this,
                       [this](QSize outer) { return placeInside(availableArea(*this), outer); });

    // The real dialogs are the defaults; setPickers replaces both. An empty result means
    // cancelled, and the callers rely on that.
    m_pickOpen = [](QWidget *parent, const QString &directory) {
        return QFileDialog::getOpenFileName(parent, QStringLiteral("Открыть файл детализации"),
                                            directory, dayFileFilter());
    };
    m_pickSave = [](QWidget *parent, const QString &caption, const QString &proposed,
                    const QString &filter) {
        return QFileDialog::getSaveFileName(parent, caption, proposed, filter);
    };

    QToolBar *tools = addToolBar(QStringLiteral("История"));
    tools->setObjectName(QStringLiteral("historyToolBar"));
    tools->setMovable(false);
    tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Makes one toolbar command. The saves throw AppError, and an exception must not leave a slot
    // into Qt's event loop, so run is connected through guarded.
    const auto addCommand = [&](const char *name, const QString &text, QKeySequence keys,
                                auto run) {
        QAction *action = tools->addAction(text);
        action->setObjectName(QLatin1String(name));
        if (!keys.isEmpty()) {
            action->setShortcut(keys);
            // The ellipsis is dropped from the tip: "Открыть…" with Ctrl+O gives "Открыть
            // (Ctrl+O)".
            action->setToolTip(
                QStringLiteral("%1 (%2)").arg(QString(text).remove(QStringLiteral("…")),
                                              keys.toString(QKeySequence::NativeText)));
        }
        connect(action, &QAction::triggered, this, guarded(m_errors, run));
        // The toolbar's buttons are reached with Tab too.
        tools->widgetForAction(action)->setFocusPolicy(Qt::TabFocus);
        return action;
    };
    addCommand("historyOpenAction", QStringLiteral("Открыть…"), QKeySequence::Open,
               [this] { chooseFile(); });
    addCommand("historyTodayAction", QStringLiteral("Сегодня"), QKeySequence(Qt::Key_F5),
               [this] { openToday(); });
    tools->addSeparator();
    addCommand("historyWholeDayAction", QStringLiteral("Весь день"),
               QKeySequence(Qt::CTRL | Qt::Key_0),
               [this] { m_chart->setSpan(TimeSpan::wholeDay()); });
    m_fullScaleAction =
        addCommand("historyFullScaleAction", QStringLiteral("Вся шкала"), QKeySequence(), [] {});
    m_fullScaleAction->setToolTip(
        QStringLiteral("Шкала вольт по всему файлу, а не по показанному отрезку"));
    m_fullScaleAction->setCheckable(true);
    // The work hangs on toggled, not triggered, because toggled also comes when code changes the
    // check; hence the empty command above.
    connect(m_fullScaleAction, &QAction::toggled, this,
            [this](bool on) { m_chart->setFullScale(on); });
    tools->addSeparator();
    addCommand("historySaveCsvAction", QStringLiteral("Сохранить CSV…"), QKeySequence::Save,
               [this] { keepFocusAfter([this] { saveCsv(); }); });
    addCommand("historySavePictureAction", QStringLiteral("Сохранить рисунок…"),
               QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S),
               [this] { keepFocusAfter([this] { savePicture(); }); });
    tools->addSeparator();
    addCommand("historyHelpAction", QStringLiteral("Справка"), QKeySequence(Qt::Key_F1), [this] {
        // Help is optional until setHelp is called, and calling an empty std::function would
        // throw.
        if (m_showHelp)
            m_showHelp();
    });
    addCommand("historyCloseAction", QStringLiteral("Закрыть"), QKeySequence(Qt::Key_Escape),
               [this] { close(); });

    auto *central = new QWidget(this);
    auto *column = new QVBoxLayout(central);
    column->setContentsMargins(4, 4, 4, 0);
    m_readout = new QLabel(central);
    m_readout->setObjectName(QStringLiteral("historyReadout"));
    m_readout->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_readout->setMinimumHeight(m_readout->fontMetrics().height() + 6);
    // A long read-out is cut at the window's edge; it never widens the window.
    m_readout->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_pages = new QStackedWidget(central);
    m_chart = new HistoryChart(m_pages);
    // The order of adding matters: the chart is page 0 and the notice page 1, and showReading
    // picks them by these numbers.
    m_pages->addWidget(m_chart);
    auto *noticePage = new QWidget(m_pages);
    noticePage->setObjectName(QStringLiteral("historyNoticePage"));
    auto *noticeColumn = new QVBoxLayout(noticePage);
    m_notice = new QLabel(noticePage);
    m_notice->setObjectName(QStringLiteral("historyNotice"));
    m_notice->setAlignment(Qt::AlignCenter);
    m_notice->setWordWrap(true);
    m_notice->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *noticeOpen = new QPushButton(QStringLiteral("Открыть…"), noticePage);
    noticeOpen->setObjectName(QStringLiteral("historyNoticeOpen"));
    connect(noticeOpen, &QPushButton::clicked, this, guarded(m_errors, [this] { chooseFile(); }));
    noticeColumn->addStretch(1);
    noticeColumn->addWidget(m_notice);
    noticeColumn->addWidget(noticeOpen, 0, Qt::AlignHCenter);
    noticeColumn->addStretch(1);
    m_pages->addWidget(noticePage);
    column->addWidget(m_readout);
    column->addWidget(m_pages, 1);
    setCentralWidget(central);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("historyStatus"));
    // The status can hold a full path; with its width ignored, it does not push the window wider.
    m_status->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    statusBar()->addWidget(m_status, 1);

    connect(m_chart, &HistoryChart::cursorMoved, this, &HistoryWindow::showCursorPoint);
    // Only the interval is set here; showEvent starts the timer and hideEvent stops it.
    m_followTimer.setInterval(FollowEveryMs);
    connect(&m_followTimer, &QTimer::timeout, this, guarded(m_errors, [this] { followFile(); }));
    // Later readings are assigned into m_record in place, so this address stays right from one
    // file to the next.
    m_chart->setRecord(&m_record);
    // -1 stands for no point and puts up the hint.
    showCursorPoint(-1);
}

// A QThread must not be destroyed while it runs, so the window waits for the reading to end. The
// finished handler would have deleted the thread, but its queued call is dropped together with the
// window, so it is deleted here.
HistoryWindow::~HistoryWindow()
{
    if (m_reader) {
        m_reader->wait();
        delete m_reader;
    }
}

QString HistoryWindow::dayFileFilter()
{
    return QStringLiteral("Файлы детализации (*_??.??.??.txt);;Все файлы (*)");
}

void HistoryWindow::setStyle(const HistoryStyle &style)
{
    m_chart->setStyle(style);
}

void HistoryWindow::setPickers(OpenPicker open, SavePicker save)
{
    m_pickOpen = std::move(open);
    m_pickSave = std::move(save);
}

void HistoryWindow::openFile(const QString &path)
{
    // Set before readFile, because that may call showReading at once, without a thread, and
    // showReading uses the flag up.
    m_opening = true;
    readFile(path);
}

void HistoryWindow::openToday()
{
    // The path is asked for at each call, so after midnight the same command opens the new day's
    // file.
    openFile(m_todaysPath());
}

QString HistoryWindow::readoutText() const
{
    return m_readout->text();
}

QString HistoryWindow::statusText() const
{
    return m_status->text();
}

void HistoryWindow::chooseFile()
{
    // The dialog starts beside the file on show, or in today's folder when there is none.
    const QString directory = m_path.isEmpty() ? QFileInfo(m_todaysPath()).absolutePath()
                                               : QFileInfo(m_path).absolutePath();
    const QString path = m_pickOpen(this, directory);
    if (!path.isEmpty())
        openFile(path);
}

void HistoryWindow::saveCsv()
{
    // The two indexes form a half-open range: 10 and 15 mean points 10 to 14, and equal ones mean
    // no points.
    const auto [first, last] = pointsInside(m_record, m_chart->span());
    if (first >= last) { // a header alone would pass for a day without records
        m_status->setText(
            QStringLiteral("На показанном отрезке нет ни одной строки: CSV не сохранён"));
        return;
    }
    const QString path = m_pickSave(this, QStringLiteral("Сохранить CSV"), proposedName("csv"),
                                    QStringLiteral("CSV (*.csv)"));
    if (!path.isEmpty())
        writeChosenFile(path, dayCsv(m_record, first, last));
}

void HistoryWindow::savePicture()
{
    // Taken before the dialog opens, so a reading that ends while the user picks a name does not
    // change what is saved.
    const QImage picture = m_chart->picture();
    const QString path = m_pickSave(this, QStringLiteral("Сохранить рисунок"), proposedName("png"),
                                    QStringLiteral("PNG (*.png)"));
    if (path.isEmpty())
        return;
    // The PNG is made in memory first, so a failed encoding leaves a file already at that path as
    // it was.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(picture))
        throw AppError(QStringLiteral("Не удалось записать файл %1: %2")
                           .arg(QFileInfo(path).fileName(), writer.errorString()));
    writeChosenFile(path, bytes);
}

// The work is done in the destructor of a local object, so it happens whether save returns or
// throws. The zero timer puts it off until the event loop runs again.
void HistoryWindow::keepFocusAfter(const std::function<void()> &save)
{
    struct GiveBack {
        HistoryWindow *window;
        // Becomes null if the widget is deleted in the meantime, in which case only the window is
        // activated.
        QPointer<QWidget> focus;
        ~GiveBack()
        {
            // After the error box has been shown, whatever the window manager did with it.
            QTimer::singleShot(0, window, [w = window, f = focus] {
                // The window may have been closed before the timer fires.
                if (!w->isVisible())
                    return;
                w->activateWindow();
                if (f)
                    f->setFocus(Qt::OtherFocusReason);
            });
        }
    } giveBack{this, QApplication::focusWidget()};
    save();
}

void HistoryWindow::followFile()
{
    // The cheap tests come first, so the disk is asked only when a new reading could follow. Once
    // the day changes, showsToday turns false and yesterday's chart stays as it is.
    if (m_reader || !showsToday() || stampOf(m_path) == m_stamp)
        return;
    // m_opening is left alone here, which is what keeps the user's span.
    readFile(m_path);
}

void HistoryWindow::showEvent(QShowEvent *event)
{
    m_followTimer.start();
    QMainWindow::showEvent(event);
}

void HistoryWindow::hideEvent(QHideEvent *event)
{
    m_followTimer.stop();
    QMainWindow::hideEvent(event);
}

void HistoryWindow::closeEvent(QCloseEvent *event)
{
    // The window lets the file go: a whole day's points are megabytes.
    m_path.clear();
    // The worker is not stopped; an empty m_wanted makes its finished handler drop the result.
    m_wanted.clear();
    m_fault.clear();
    m_opening = false;
    // The record is emptied before the chart is told and before memory is returned, since only
    // then are the points free.
    m_record = DayRecord{};
    m_chart->recordChanged();
    returnFreedMemory();
    QMainWindow::closeEvent(event);
}

// A file that does not exist keeps size -1 and an invalid time, so it differs from an empty one of
// size 0, and a journal that appears or vanishes counts as a change.
HistoryWindow::FileStamp HistoryWindow::stampOf(const QString &path)
{
    FileStamp stamp;
    if (const QFileInfo info(path); info.exists()) {
        stamp.size = info.size();
        stamp.modified = info.lastModified();
    }
    if (const QFileInfo journal(journalPathOf(path)); journal.exists()) {
        stamp.journalSize = journal.size();
        stamp.journalModified = journal.lastModified();
    }
    return stamp;
}

// Starts a reading, or notes the wish when one is already running. It returns before the file is
// read, and showReading delivers the outcome.
void HistoryWindow::readFile(const QString &path)
{
    if (path.isEmpty())
        return;
    m_wanted = path;
    if (m_reader) { // one reading at a time; the newest wish is read when it ends
        m_readAgain = true;
        return;
    }
    auto reading = std::make_shared<Reading>();
    // Taken before the reading: lines written meanwhile make the file differ from this stamp, so
    // followFile reads again. A stamp taken afterwards would hide them.
    reading->stamp = stampOf(path);
    // Only today's own file may be missing without this being a failure. failed stays false, so
    // showReading puts up the notice even in place of a chart.
    if (isTodaysOwnFile(path) && reading->stamp.missing()) {
        m_wanted.clear();
        reading->fault = QStringLiteral("Сегодня записей нет");
        showReading(path, *reading);
        return;
    }
    m_status->setText(QStringLiteral("Чтение файла %1…").arg(QFileInfo(path).absoluteFilePath()));
    // The worker gets its own copies of the pointer and the path and touches no member of the
    // window.
    m_reader = QThread::create([reading, path] {
        reading->failed = !loadDayFile(path, reading->record, &reading->fault);
    });
    m_reader->setObjectName(QStringLiteral("ortavix-history"));
    // With the window as context, the handler runs in the window's thread, where members and
    // widgets may be changed.
    connect(m_reader, &QThread::finished, this, [this, reading, path] {
        m_reader->deleteLater();
        m_reader = nullptr;
        if (m_wanted.isEmpty()) { // closed meanwhile
            m_readAgain = false;
            return;
        }
        // If B and then C are asked for while A is read, m_wanted is C: A's result is dropped, B
        // is skipped and C is read. m_readAgain also covers the same path asked for twice, which
        // comparing paths would miss.
        if (m_readAgain || path != m_wanted) {
            m_readAgain = false;
            *reading = Reading{};
            readFile(m_wanted);
            return;
        }
        // Cleared before showReading, which emits fileRead: a listener that opens another file
        // would otherwise have its wish wiped.
        m_wanted.clear();
        showReading(path, *reading);
    });
    m_reader->start();
}

// Puts a finished reading on show. A failure with a good chart on show changes only the status
// line; otherwise the file replaces what was there, as a chart or as a notice. Either way the
// reading is emptied and fileRead is emitted.
void HistoryWindow::showReading(const QString &path, Reading &reading)
{
    // Used up even when the reading failed, so that a later reading by followFile does not reset
    // the span.
    const bool opened = std::exchange(m_opening, false);
    if (reading.failed && !m_path.isEmpty() && m_fault.isEmpty()) {
        // The chart on show stays: a file picked by mistake, or today's
        // caught mid-rewrite, costs nothing of it.
        m_status->setText(QStringLiteral("%1 (на графике по-прежнему %2)")
                              .arg(reading.fault, QFileInfo(m_path).fileName()));
        // m_stamp keeps its old value here, so if the shown file is today's and has changed, the
        // next tick tries again.
        reading = Reading{};
        emit fileRead();
        return;
    }
    m_path = path;
    m_stamp = reading.stamp;
    m_record = std::move(reading.record);
    m_fault = reading.fault;
    // The record has been moved out and the fault copied, so nothing on show depends on the
    // reading any more.
    reading = Reading{};
    if (opened)
        m_chart->setSpan(TimeSpan::wholeDay());
    m_chart->recordChanged();
    // The previous record's points were freed by the assignment above, so this comes after it.
    returnFreedMemory();
    const QString name = QFileInfo(path).fileName();
    m_status->setText(historyStatusText(name, m_record, m_fault));
    m_notice->setText(m_fault);
    m_pages->setCurrentIndex(m_fault.isEmpty() ? 0 : 1);
    m_readout->setVisible(m_fault.isEmpty());
    // The date found in the record wins; the file's name is asked only when there is none.
    const QDate day = m_record.date.isValid() ? m_record.date : dayFileDate(name);
    setWindowTitle(day.isValid() ? QStringLiteral("История показаний — %1")
                                       .arg(day.toString(QStringLiteral("dd.MM.yyyy")))
                                 : QStringLiteral("История показаний"));
    emit fileRead();
}

void HistoryWindow::showCursorPoint(qsizetype point)
{
    // An index from the chart may be out of range for the record now held, so both ends are
    // checked. The cast keeps the comparison signed.
    if (point < 0 || point >= qsizetype(m_record.points.size())) {
        m_readout->setText(QStringLiteral("Наведите указатель на график, чтобы прочитать строку"));
        return;
    }
    m_readout->setText(historyReadoutText(m_record.points[size_t(point)]));
}

bool HistoryWindow::isTodaysOwnFile(const QString &path) const
{
    // Absolute paths are compared as text, so a relative and a full path to one file match, but a
    // link to it does not.
    return QFileInfo(path).absoluteFilePath() == QFileInfo(m_todaysPath()).absoluteFilePath();
}

bool HistoryWindow::showsToday() const
{
    if (m_path.isEmpty())
        return false;
    // Today's file wherever it lies, a copy the log still writes into included.
    const QDate day = m_record.date.isValid() ? m_record.date : dayFileDate(m_path);
    // Two invalid dates compare equal in Qt, so without the isValid test a file of unknown day
    // could pass for today's.
    return isTodaysOwnFile(m_path) || (day.isValid() && day == dayFileDate(m_todaysPath()));
}

QString HistoryWindow::proposedName(const QString &suffix) const
{
    // completeBaseName drops only the last suffix: a name ending in _05.03.24.txt gives
    // _05.03.24.csv, whereas baseName would cut at the first dot and lose most of the date.
    const QFileInfo shown(m_path.isEmpty() ? m_todaysPath() : m_path);
    return writableFolder(shown.absolutePath()) + QLatin1Char('/') + shown.completeBaseName() +
           QLatin1Char('.') + suffix;
}
