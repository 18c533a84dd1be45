#include "history/history_window.h"

#include "core/app_error.h"
#include "daylog/day_csv.h"
#include "daylog/day_journal.h"
#include "history/history_chart.h"
#include "history/history_readout.h"
#include "platform/error_report.h"
#include "platform/regular_file.h"

#include <QBuffer>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageWriter>
#include <QLabel>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

constexpr int FollowEveryMs = 1000;

// A file the user chose, written whole; a failure raises the program's text.
void writeChosenFile(const QString &path, const QByteArray &bytes)
{
    QString fault;
    if (!replaceFileWhole(path, bytes, fault))
        throw AppError(QStringLiteral("Не удалось записать файл %1: %2")
                           .arg(QFileInfo(path).fileName(), fault));
}

} // namespace

HistoryWindow::HistoryWindow(ErrorReport &errors, std::function<QString()> todaysPath,
                             QWidget *parent)
    : QMainWindow(parent), m_errors(errors), m_todaysPath(std::move(todaysPath))
{
    setObjectName(QStringLiteral("HistoryWindow"));
    setWindowTitle(QStringLiteral("История показаний"));
    resize(1000, 640);

    m_pickOpen = [](QWidget *parent, const QString &directory) {
        return QFileDialog::getOpenFileName(
            parent, QStringLiteral("Открыть файл детализации"), directory,
            QStringLiteral("Файлы детализации (Детализация_*.txt);;Все файлы (*)"));
    };
    m_pickSave = [](QWidget *parent, const QString &caption, const QString &proposed,
                    const QString &filter) {
        return QFileDialog::getSaveFileName(parent, caption, proposed, filter);
    };

    QToolBar *tools = addToolBar(QStringLiteral("История"));
    tools->setObjectName(QStringLiteral("historyToolBar"));
    tools->setMovable(false);
    tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    const auto addCommand = [&](const char *name, const QString &text, auto run) {
        QAction *action = tools->addAction(text);
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, guarded(m_errors, run));
        return action;
    };
    addCommand("historyOpenAction", QStringLiteral("Открыть…"), [this] { chooseFile(); });
    addCommand("historyTodayAction", QStringLiteral("Сегодня"), [this] { openToday(); });
    tools->addSeparator();
    addCommand("historyWholeDayAction", QStringLiteral("Весь день"),
               [this] { m_chart->setSpan(TimeSpan::wholeDay()); });
    tools->addSeparator();
    addCommand("historySaveCsvAction", QStringLiteral("Сохранить CSV…"), [this] { saveCsv(); });
    addCommand("historySavePictureAction", QStringLiteral("Сохранить рисунок…"),
               [this] { savePicture(); });
    tools->addSeparator();
    QAction *help = addCommand("historyHelpAction", QStringLiteral("Справка"), [this] {
        if (m_showHelp)
            m_showHelp();
    });
    help->setShortcut(Qt::Key_F1);

    auto *central = new QWidget(this);
    auto *column = new QVBoxLayout(central);
    column->setContentsMargins(4, 4, 4, 0);
    m_readout = new QLabel(central);
    m_readout->setObjectName(QStringLiteral("historyReadout"));
    m_readout->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_readout->setMinimumHeight(m_readout->fontMetrics().height() + 6);
    m_chart = new HistoryChart(central);
    column->addWidget(m_readout);
    column->addWidget(m_chart, 1);
    setCentralWidget(central);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("historyStatus"));
    statusBar()->addWidget(m_status, 1);

    connect(m_chart, &HistoryChart::cursorMoved, this, &HistoryWindow::showCursorPoint);
    m_followTimer.setInterval(FollowEveryMs);
    connect(&m_followTimer, &QTimer::timeout, this, guarded(m_errors, [this] { followFile(); }));
    m_chart->setRecord(&m_record);
    showCursorPoint(-1);
}

HistoryWindow::~HistoryWindow() = default;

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
    m_path = path;
    readShownFile();
    m_chart->setSpan(TimeSpan::wholeDay());
}

void HistoryWindow::openToday()
{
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
    const QString directory = m_path.isEmpty() ? QFileInfo(m_todaysPath()).absolutePath()
                                               : QFileInfo(m_path).absolutePath();
    const QString path = m_pickOpen(this, directory);
    if (!path.isEmpty())
        openFile(path);
}

void HistoryWindow::saveCsv()
{
    const auto [first, last] = pointsInside(m_record, m_chart->span());
    const QString path = m_pickSave(this, QStringLiteral("Сохранить CSV"), proposedName("csv"),
                                    QStringLiteral("CSV (*.csv)"));
    if (!path.isEmpty())
        writeChosenFile(path, dayCsv(m_record, first, last));
}

void HistoryWindow::savePicture()
{
    const QImage picture = m_chart->picture();
    const QString path = m_pickSave(this, QStringLiteral("Сохранить рисунок"), proposedName("png"),
                                    QStringLiteral("PNG (*.png)"));
    if (path.isEmpty())
        return;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(picture))
        throw AppError(QStringLiteral("Не удалось записать файл %1: %2")
                           .arg(QFileInfo(path).fileName(), writer.errorString()));
    writeChosenFile(path, bytes);
}

void HistoryWindow::followFile()
{
    if (!showsToday() || stampOf(m_path) == m_stamp)
        return;
    readShownFile();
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

void HistoryWindow::readShownFile()
{
    m_stamp = stampOf(m_path);
    DayRecord record;
    m_fault.clear();
    if (!loadDayFile(m_path, record, &m_fault))
        record = DayRecord{};
    m_record = std::move(record);
    m_chart->recordChanged();
    m_status->setText(historyStatusText(QFileInfo(m_path).fileName(), m_record, m_fault));
}

void HistoryWindow::showCursorPoint(qsizetype point)
{
    if (point < 0 || point >= qsizetype(m_record.points.size())) {
        m_readout->setText(QStringLiteral("Наведите указатель на график, чтобы прочитать строку"));
        return;
    }
    m_readout->setText(historyReadoutText(m_record.points[size_t(point)]));
}

bool HistoryWindow::showsToday() const
{
    return !m_path.isEmpty() &&
           QFileInfo(m_path).absoluteFilePath() == QFileInfo(m_todaysPath()).absoluteFilePath();
}

QString HistoryWindow::proposedName(const QString &suffix) const
{
    const QFileInfo shown(m_path.isEmpty() ? m_todaysPath() : m_path);
    return shown.absolutePath() + QLatin1Char('/') + shown.completeBaseName() + QLatin1Char('.') +
           suffix;
}
