// Saving, printing and viewing the chart and picture files, through the main
// window's commands and the viewer, with files in the test's working
// directory and prints to PDF files read back with poppler's tools.

#include "app/main_window.h"
#include "app/program.h"
#include "chart/chart_image.h"
#include "metafile_writers.h"
#include "pictures/chart_capture.h"
#include "pictures/picture_file.h"
#include "pictures/picture_open_dialog.h"
#include "pictures/picture_print.h"
#include "pictures/picture_viewer.h"
#include "support/test_program.h"
#include "support/test_registry.h"
#include "widgets/error_report_window.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QImageReader>
#include <QLabel>
#include <QMultiMap>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Tests reach the program's own viewer through this, so a picture left by one command is what the
// next command finds there.
PictureViewer &viewer(TestProgram &t)
{
    return *t.program().windows.pictureViewer;
}

// Prints go to a PDF file in the working directory.
void printToPdf(PictureViewer &viewer, const QString &path, int *asked = nullptr)
{
    // The chooser stays installed after this returns, so the path is captured by value, and the
    // counter behind asked must live as long as prints can happen. Returning true accepts the
    // print without a dialog.
    viewer.setPrintChooser([path, asked](QPrinter &printer, QWidget *) {
        if (asked)
            ++*asked;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        return true;
    });
}

// Returns the program's standard output. A failure comes back as text too, so a caller's check for
// expected words fails and prints the reason. A program that cannot be started, runs over a minute
// or exits with a nonzero code counts as failed.
QString run(const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QStringLiteral("%1 failed: %2")
            .arg(program, QString::fromLocal8Bit(p.readAllStandardError()));
    // The PDF's font may join "ff", "fi" and the like into one ligature
    // character, which pdftotext gives back as such (a temporary folder's
    // name can hold them): split them again.
    QString text = QString::fromUtf8(p.readAllStandardOutput());
    // The seven Latin ligatures are U+FB00 to U+FB06. Compatibility normalization spells each out:
    // U+FB01 becomes "fi" and U+FB03 becomes "ffi".
    for (char16_t ligature = 0xFB00; ligature <= 0xFB06; ++ligature) {
        const QString letters = QString(QChar(ligature)).normalized(QString::NormalizationForm_KC);
        text.replace(QChar(ligature), letters);
    }
    return text;
}

// A picture wider than the viewer's button, with a known colour in each
// corner.
QImage cornersPicture(int width = 120, int height = 90)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    const int r = width - 1, b = height - 1;
    // The patches are squares with a side of a tenth of the width on both axes: 12 pixels for 120
    // x 90, 40 for 400 x 300. The height must be at least that much. Red, green, blue and black
    // differ at every corner, so a flipped or mirrored picture shows the wrong colour at the top
    // left.
    for (int d = 0; d < width / 10; ++d)
        for (int e = 0; e < width / 10; ++e) {
            image.setPixel(d, e, qRgb(255, 0, 0));
            image.setPixel(r - d, e, qRgb(0, 255, 0));
            image.setPixel(d, b - e, qRgb(0, 0, 255));
            image.setPixel(r - d, b - e, qRgb(0, 0, 0));
        }
    return image;
}

// QVERIFY returns from this helper and not from the test calling it, so a failed open is recorded
// while the caller runs on. The file is closed on return, and its bytes are on disk before the
// program opens it.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Encodes in memory, with the format named outright since there is no file suffix to go by. The
// result is empty when Qt has no writer for the format.
QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// The boxes of a PDF's words in points from the page's top, by their text.
QMultiMap<QString, QRectF> wordBoxes(const QString &pdf)
{
    // A multimap, because a word can stand on the page more than once; value() then gives the one
    // inserted last.
    QMultiMap<QString, QRectF> boxes;
    const QString html = run("pdftotext", {"-bbox", pdf, "-"});
    // Groups 1 to 4 are the left, top, right and bottom edges and group 5 is the word. Error text
    // from run() matches nothing and leaves the map empty.
    static const QRegularExpression word(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
    for (auto m = word.globalMatch(html); m.hasNext();) {
        const QRegularExpressionMatch w = m.next();
        boxes.insert(w.captured(5),
                     QRectF(QPointF(w.captured(1).toDouble(), w.captured(2).toDouble()),
                            QPointF(w.captured(3).toDouble(), w.captured(4).toDouble())));
    }
    return boxes;
}

// A JPEG whose frame header claims another size than its data holds.
QByteArray jpegClaimingSize(QByteArray jpeg, quint16 width, quint16 height)
{
    // FF C0 marks a baseline frame header. Behind the marker come two length bytes and one
    // precision byte, so the height starts at offset 5 and the width at 7. Without this marker the
    // result is empty, which the test using it rejects.
    const qsizetype frame = jpeg.indexOf(QByteArray("\xFF\xC0", 2));
    if (frame < 0)
        return {};
    // JPEG stores sizes high byte first: 20000 is 0x4E20, written as 4E and then 20. The
    // compressed data stays as it was.
    jpeg[frame + 5] = char(height >> 8);
    jpeg[frame + 6] = char(height & 0xFF);
    jpeg[frame + 7] = char(width >> 8);
    jpeg[frame + 8] = char(width & 0xFF);
    return jpeg;
}

// Compares channel by channel with the tolerance included, and ignores alpha. A tolerance of 0
// demands equal colours.
bool near(QRgb a, QRgb b, int tolerance)
{
    return qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance &&
           qAbs(qBlue(a) - qBlue(b)) <= tolerance;
}

// Metafiles of 120 x 90 with a red square at the top-left corner and a black
// one at the bottom-right, as cornersPicture() has.
QByteArray cornersEmf(const QString &path)
{
    using namespace metafiles;
    EmfWriter w(path, 120, 90);
    // Without a pen no outline is drawn, so each rectangle is its brush colour alone.
    w.nullPen();
    w.brush(Red);
    w.add(U_EMRRECTANGLE_set(U_RECTL{0, 0, 13, 13}));
    w.brush(U_COLORREF{0, 0, 0, 0});
    // The rectangle runs one past the 120 x 90 area because right and bottom edges are not
    // painted. At that size the pixel the viewer test checks, (116, 86), lies well inside it.
    w.add(U_EMRRECTANGLE_set(U_RECTL{107, 77, 121, 91}));
    return w.finish();
}

QByteArray cornersWmf(const QString &path)
{
    using namespace metafiles;
    // No pen is selected here, so the outline is the default one. It follows the rectangle's edge
    // and leaves pixel (3, 3), which the viewer test reads, to the brush.
    WmfWriter w(path, 120, 90);
    w.brush(Red);
    w.add(U_WMRRECTANGLE_set(U_RECT16{0, 0, 12, 12}));
    w.brush(U_COLORREF{0, 0, 0, 0});
    w.add(U_WMRRECTANGLE_set(U_RECT16{108, 78, 121, 91}));
    return w.finish();
}

} // namespace

// Qt Test runs a function once for each row its "_data" partner adds. Tests that need the program
// build their own TestProgram, so windows, clock and error report start fresh each time. The
// temporary folder is shared by the whole class, so files made there need names no other test
// uses.
class PictureCommandsTest : public QObject
{
    Q_OBJECT
    QTemporaryDir m_files; // the metafiles the tables are made of

private slots:
    void captureSize_data()
    {
        // The expected capture is the main window's outer size less 154 x 129, bounded by the
        // panel. 833 x 387 leaves 679 x 258, which fits a 700 x 600 panel; 1024 x 768 leaves 870 x
        // 639, which is cut to 700 x 600.
        QTest::addColumn<QSize>("mainOuter");
        QTest::addColumn<QSize>("panel");
        QTest::addColumn<QSize>("capture");
        // clang-format off
        QTest::newRow("design size") << QSize(833, 387) << QSize(700, 600) << QSize(679, 258);
        QTest::newRow("1024 x 768") << QSize(1024, 768) << QSize(700, 600) << QSize(700, 600);
        // Here the panel's height is the limit: 258 rows are wanted and 230 exist.
        QTest::newRow("tall frame and bars") << QSize(833, 387) << QSize(679, 230) << QSize(679, 230);
        QTest::newRow("wide frame") << QSize(833, 387) << QSize(650, 258) << QSize(650, 258);
        // 100 x 100 would leave -54 x -29, which has to come out as an empty picture.
        QTest::newRow("smaller than the figures") << QSize(100, 100) << QSize(700, 600) << QSize(0, 0);
        // clang-format on
    }
    // Panel pixels from the top-left corner, cut at the right and bottom,
    // and never more than the panel holds.
    void captureSize()
    {
        QFETCH(QSize, mainOuter);
        QFETCH(QSize, panel);
        QFETCH(QSize, capture);
        QImage pixels(panel, QImage::Format_RGB32);
        // One colour everywhere but at the expected last pixel: a capture taken from another
        // origin, or scaled instead of cut, would put the red pixel elsewhere.
        pixels.fill(qRgb(10, 20, 30));
        if (!capture.isEmpty()) // the picture's last pixel
            pixels.setPixel(capture.width() - 1, capture.height() - 1, qRgb(200, 0, 0));
        const QImage picture = chartPictureFromPanel(mainOuter, pixels);
        QCOMPARE(picture.size(), capture);
        // An empty picture has no pixels to read, so the size is all there is to compare.
        if (capture.isEmpty())
            return;
        QCOMPARE(picture.pixel(0, 0), qRgb(10, 20, 30));
        QCOMPARE(picture.pixel(capture.width() - 1, capture.height() - 1), qRgb(200, 0, 0));
    }

    void captureHoldsTheChartAsShown()
    {
        TestProgram t;
        MainWindow &f = t.mainWindow();
        f.show();
        // The frame and panel sizes compared below are settled once the window is really on
        // screen.
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        t.engine().toggleEmulation(); // emulation draws traces
        // The ticks are called directly, so the traces do not depend on timers or on how fast the
        // test runs.
        for (int i = 0; i < 50; ++i)
            t.engine().acquisitionTick();
        const QImage capture = f.captureChart();
        // The same 154 x 129 as in captureSize(), now measured on the live window.
        QCOMPARE(capture.size(),
                 (f.frameGeometry().size() - QSize(154, 129)).boundedTo(f.chartPanel->size()));
        // The reference is cut from the canvas at its top-left corner. Both sides are converted
        // because QImage counts pictures of different formats as unequal even when their pixels
        // agree.
        const QImage chart = f.chartImage->canvas().copy(QRect(QPoint(0, 0), capture.size()));
        QCOMPARE(capture.convertToFormat(QImage::Format_RGB32),
                 chart.convertToFormat(QImage::Format_RGB32));
    }

    void saveWritesABitmapUnderTheChosenName()
    {
        TestProgram t;
        MainWindow &f = t.mainWindow();
        // A date whose parts cannot be mistaken for one another: the proposed name puts the month
        // first, then the day and a two-digit year.
        t.clock->set(QDateTime(QDate(2007, 12, 31), QTime(23, 59, 58)));
        QString proposed;
        // The chosen name has no suffix, so the bitmap format cannot come from it, and the file
        // must appear under exactly this name with nothing added.
        const QString path = QDir(t.dir()).filePath("chart");
        t.commands().setSavePicker([&](const QString &name, QWidget *) {
            proposed = name;
            return path;
        });
        t.commands().saveChartPicture();
        QCOMPARE(proposed, QString("12.31.07_23.59.58.bmp"));
        QVERIFY(QFile::exists(path));
        // The format is given because the file's name does not tell it.
        QImageReader reader(path, "bmp");
        const QImage saved = reader.read();
        QCOMPARE(saved.convertToFormat(QImage::Format_RGB32),
                 f.captureChart().convertToFormat(QImage::Format_RGB32));
    }

    void cancelledOrFailedSaveWritesNothing()
    {
        TestProgram t;
        MainWindow &f = t.mainWindow();
        // Taken before both attempts, so a file left by either of them shows up in the last
        // comparison.
        const QStringList before = QDir(t.dir()).entryList(QDir::Files);
        // An empty path is how the picker reports a cancelled dialog.
        t.commands().setSavePicker([](const QString &, QWidget *) { return QString(); });
        t.commands().saveChartPicture();
        // The folder does not exist, so the file cannot be created. The message checked below
        // gives the file's name without its folder.
        t.commands().setSavePicker([&](const QString &, QWidget *) {
            return QDir(t.dir()).filePath("no such folder/chart.bmp");
        });
        f.saveChartAction->trigger(); // guarded: the error goes to the report
        QVERIFY2(t.errors->shownText().startsWith("Не удалось записать файл chart.bmp: "),
                 qPrintable(t.errors->shownText()));
        QCOMPARE(QDir(t.dir()).entryList(QDir::Files), before);
    }

    // One page: the chart across the printable width, its aspect kept, the
    // caption and the date line under it.
    void printedChartFillsTheWidth()
    {
        TestProgram t;
        MainWindow &f = t.mainWindow();
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        const QString pdf = QDir(t.dir()).filePath("chart.pdf");
        printToPdf(viewer(t), pdf);
        t.commands().printChart();
        // Printing leaves the chart as tmp.bmp in the working directory, and the viewer receives
        // the picture without being shown.
        QVERIFY(QFile::exists(QDir(t.dir()).filePath("tmp.bmp")));
        QVERIFY(!viewer(t).isVisible());
        QCOMPARE(viewer(t).picture().size(), f.captureChart().size());

        const QString info = run("pdfinfo", {pdf});
        // The word boundary keeps "10" or "12" pages from passing as one.
        QVERIFY2(info.contains(QRegularExpression("Pages:\\s+1\\b")), qPrintable(info));
        const QString text = run("pdftotext", {"-layout", pdf, "-"});
        QVERIFY2(text.contains("Распечатано с экрана программы Ortavix"), qPrintable(text));
        // The text tool folds the two spaces before the time into one.
        QVERIFY2(
            text.contains(QRegularExpression("Дата печати 15\\.12\\.26 +Время печати 12:34:56")),
            qPrintable(text));
        // The exact line, with both spaces, is checked on the function itself, since the text read
        // back from the PDF has lost one.
        QCOMPARE(printDateLine(t.clock->now()), "Дата печати 15.12.26  Время печати 12:34:56");

        // The chart's background is silver; find its extent on the page.
        const QString png = QDir(t.dir()).filePath("page");
        // With -singlefile the tool adds ".png" to the name but no page number. Its output is not
        // looked at here; a failure shows as a null image just below.
        run("pdftoppm", {"-r", "60", "-png", "-singlefile", pdf, png});
        QImage page(png + ".png");
        QVERIFY(!page.isNull());
        // Sampled from the canvas itself, so the search follows the chart's background colour if
        // that changes.
        const QRgb silver = f.chartImage->canvas().pixel(5, 100);
        // Rows mostly silver are the chart's (text edges can be silver too).
        int left = page.width(), right = -1, top = page.height(), bottom = -1;
        // Each row is scanned for its first and last silver pixel, and rows less than half silver
        // are skipped. On an A4 page, about 496 pixels wide at 60 dpi, a row needs 248. The
        // starting limits are inverted, so with no such row the check after the loop fails.
        for (int y = 0; y < page.height(); ++y) {
            int first = -1, last = -1, count = 0;
            for (int x = 0; x < page.width(); ++x)
                if (near(page.pixel(x, y), silver, 8)) {
                    first = first < 0 ? x : first;
                    last = x;
                    ++count;
                }
            if (count < page.width() / 2)
                continue;
            left = std::min(left, first);
            right = std::max(right, last);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
        QVERIFY(right > left && bottom > top);
        const double width = right - left + 1, height = bottom - top + 1;
        // Margins and printer area vary, so four fifths of the page counts as the full width.
        QVERIFY2(width > 0.8 * page.width(), qPrintable(QString::number(width)));
        const QSize picture = viewer(t).picture().size();
        const double aspect = double(picture.height()) / picture.width();
        // The measured edges are whole pixels at 60 dpi, so the two ratios agree only roughly.
        QVERIFY2(qAbs(height / width - aspect) < 0.02,
                 qPrintable(QString("%1 against %2").arg(height / width).arg(aspect)));
    }

    // The date line stands under the caption, never over it: 100 printer
    // pixels down where the caption's line fits in them, further where not.
    void dateLineClearsTheCaption_data()
    {
        QTest::addColumn<int>("dpi");
        QTest::addColumn<bool>("hundredPixels"); // whether the 100 pixels are kept
        // At 96 dpi 100 pixels are 75 points, ample for a caption line. At 1200 dpi they are 6
        // points, less than the line's height, so the date has to move further down.
        QTest::newRow("screen resolution") << 96 << true;
        QTest::newRow("high resolution") << 1200 << false;
    }
    void dateLineClearsTheCaption()
    {
        QFETCH(int, dpi);
        QFETCH(bool, hundredPixels);
        QTemporaryDir dir;
        const QString pdf = dir.filePath("page.pdf");
        // This test drives printPicturePage() with its own printer, since the resolution is what
        // it varies.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setResolution(dpi);
        printPicturePage(printer, cornersPicture(), "Распечатано из файла chart.bmp",
                         QDateTime(QDate(2026, 12, 15), QTime(8, 5, 0)));
        const QMultiMap<QString, QRectF> words = wordBoxes(pdf);
        // This check has to come first: value() gives an empty rectangle at 0 for a missing word,
        // and two of those would pass the comparison below.
        QVERIFY2(words.contains("Распечатано") && words.contains("Дата"),
                 qPrintable(QStringList(words.keys()).join(' ')));
        const QRectF caption = words.value("Распечатано"), date = words.value("Дата");
        QVERIFY2(date.top() >= caption.bottom(),
                 qPrintable(QString("date line at %1 pt, caption down to %2 pt")
                                .arg(date.top())
                                .arg(caption.bottom())));
        const double hundredPixelsInPoints = 100.0 * 72 / dpi;
        // Measured from top to top, since the 100 pixels are the distance between the starts of
        // the two lines.
        const double step = date.top() - caption.top();
        if (hundredPixels)
            QVERIFY2(qAbs(step - hundredPixelsInPoints) < 0.5, qPrintable(QString::number(step)));
        else // a line and a quarter, not a page away
            QVERIFY2(step < 2 * caption.height(), qPrintable(QString::number(step)));
    }

    void viewerLoadsEachKind_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("tolerance"); // JPEG is lossy
        // The patches lie where viewerLoadsEachKind() reads its pixels. JPEG rows use 400 x 300,
        // whose 40-pixel patches keep those pixels clear of the blur at the edges. The upper-case
        // suffixes check that the kind is recognised whatever the case.
        const QImage picture = cornersPicture();
        // clang-format off
        QTest::newRow("bitmap") << "p.bmp" << encoded(picture, "bmp") << 0;
        QTest::newRow("JPEG") << "p.JPG" << encoded(cornersPicture(400, 300), "jpg") << 40;
        QTest::newRow("JPEG, long suffix") << "p.jpeg" << encoded(cornersPicture(400, 300), "jpg") << 40;
        // An icon image can be at most 256 pixels a side, so this one is 128 x 128.
        QTest::newRow("icon") << "p.ico" << encoded(cornersPicture(128, 128), "ico") << 0;
        QTest::newRow("enhanced metafile") << "p.emf" << cornersEmf(m_files.filePath("c.emf")) << 0;
        QTest::newRow("metafile") << "p.WMF" << cornersWmf(m_files.filePath("c.wmf")) << 0;
        // clang-format on
    }
    void viewerLoadsEachKind()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(int, tolerance);
        TestProgram t;
        const QString path = QDir(t.dir()).filePath(name);
        writeFile(path, bytes);
        viewer(t).setFilePicker([path](QWidget *) { return path; });
        t.commands().viewPictureFile();
        QVERIFY(viewer(t).isVisible());
        const QImage shown = viewer(t).picture();
        QVERIFY(!shown.isNull());
        // The window and its label take the picture's own size, with no scaling and no border left
        // over.
        QCOMPARE(viewer(t).size(), shown.size());
        QCOMPARE(viewer(t).pictureLabel->size(), shown.size());
        QCOMPARE(viewer(t).shownFile(), path);
        QVERIFY2(near(shown.pixel(3, 3), qRgb(255, 0, 0), tolerance),
                 qPrintable(QString::number(shown.pixel(3, 3), 16)));
        // Four pixels in from the far corner: for 120 x 90 that is (116, 86), inside the black
        // patch covering 108 to 119 and 78 to 89. The centre must be white, which shows that the
        // patches did not spread.
        const QPoint corner(shown.width() - 4, shown.height() - 4);
        QVERIFY(near(shown.pixel(corner), qRgb(0, 0, 0), tolerance));
        QVERIFY(near(shown.pixel(shown.width() / 2, shown.height() / 2), qRgb(255, 255, 255),
                     tolerance));
    }

    void badFilesKeepThePicture_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        // 37 is the text's length without its closing zero.
        const QByteArray garbage("this is no picture at all, just words", 37);
        const QByteArray jpeg = encoded(cornersPicture(400, 300), "jpg");
        const QByteArray bmp = encoded(cornersPicture(), "bmp");
        const QByteArray ico = encoded(cornersPicture(128, 128), "ico");
        const QByteArray emf = cornersEmf(m_files.filePath("bad.emf"));
        const QByteArray wmf = cornersWmf(m_files.filePath("bad.wmf"));
        // clang-format off
        QTest::newRow("garbage bitmap") << "g.bmp" << garbage;
        // A bitmap's two headers take 54 bytes, so 40 end within the second.
        QTest::newRow("truncated bitmap") << "t.bmp" << bmp.left(40);
        QTest::newRow("garbage JPEG") << "g.jpg" << garbage;
        // Half the file keeps the headers whole and loses picture data, so the fault appears while
        // decoding.
        QTest::newRow("truncated JPEG") << "t.jpg" << jpeg.left(jpeg.size() / 2);
        QTest::newRow("garbage icon") << "g.ico" << garbage;
        // The icon directory with one entry takes 22 bytes, leaving 8 of the image.
        QTest::newRow("truncated icon") << "t.ico" << ico.left(30);
        QTest::newRow("empty JPEG") << "e.jpeg" << QByteArray();
        QTest::newRow("garbage enhanced metafile") << "g.emf" << garbage;
        // The end record takes 20 bytes, so the cut also reaches into the last rectangle.
        QTest::newRow("truncated enhanced metafile") << "t.emf" << emf.left(emf.size() - 30);
        QTest::newRow("garbage metafile") << "g.wmf" << garbage;
        // A WMF end record takes 6 bytes; the other 4 come off the last rectangle.
        QTest::newRow("truncated metafile") << "t.wmf" << wmf.left(wmf.size() - 10);
        // clang-format on
    }
    void badFilesKeepThePicture()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        TestProgram t;
        const QString good = QDir(t.dir()).filePath("good.bmp");
        writeFile(good, encoded(cornersPicture(), "bmp"));
        const QString bad = QDir(t.dir()).filePath(name);
        writeFile(bad, bytes);
        viewer(t).setFilePicker([good](QWidget *) { return good; });
        // Opened through the menu action, as the failing open below is, because that route takes
        // errors to the report where the test can read them.
        t.mainWindow().viewPictureAction->trigger();
        const QImage before = viewer(t).picture();
        viewer(t).setFilePicker([bad](QWidget *) { return bad; });
        t.mainWindow().viewPictureAction->trigger();
        QVERIFY2(
            t.errors->shownText().startsWith(QString("Файл %1 не является рисунком: ").arg(name)),
            qPrintable(t.errors->shownText()));
        // The failed open must leave the window, the label and the pixels as the good file left
        // them.
        QVERIFY(viewer(t).isVisible());
        QVERIFY(viewer(t).pictureLabel->isVisible());
        QCOMPARE(viewer(t).picture(), before);
    }

    // After a failed open the picture held before stays on show; a printout
    // names the file it came from, not the one that failed.
    void printAfterAFailedOpenNamesThePictureShown()
    {
        TestProgram t;
        const QString good = QDir(t.dir()).filePath("good.bmp");
        writeFile(good, encoded(cornersPicture(), "bmp"));
        const QString bad = QDir(t.dir()).filePath("bad.jpg");
        writeFile(bad, "no picture");
        viewer(t).setFilePicker([good](QWidget *) { return good; });
        t.commands().viewPictureFile();
        viewer(t).setFilePicker([bad](QWidget *) { return bad; });
        t.mainWindow().viewPictureAction->trigger();
        QVERIFY(!t.errors->shownText().isEmpty());
        // The remembered path has to move together with the picture, as the printout's caption is
        // made from it.
        QCOMPARE(viewer(t).shownFile(), good);
        const QString pdf = QDir(t.dir()).filePath("shown.pdf");
        printToPdf(viewer(t), pdf);
        // The click goes to the viewer's own button, so this also needs the window to be still
        // open after the failure.
        QTest::mouseClick(viewer(t).printButton, Qt::LeftButton);
        const QString text = run("pdftotext", {"-layout", pdf, "-"});
        QVERIFY2(text.contains("Распечатано из файла " + good), qPrintable(text));
        QVERIFY2(!text.contains("bad.jpg"), qPrintable(text));
    }

    // A JPEG that cannot be shown is refused in Russian; libjpeg's own English
    // text comes only in parentheses after it.
    void jpegFaultsAreSaidInRussian_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        const QByteArray jpeg = encoded(cornersPicture(400, 300), "jpg");
        // It ends at the opening parenthesis because the text after it is the library's own.
        const QString damaged = "данные JPEG повреждены или неполны (";
        // clang-format off
        QTest::newRow("garbage") << QByteArray("no picture at all") << damaged;
        QTest::newRow("truncated") << jpeg.left(jpeg.size() / 2) << damaged;
        // 20000 x 20000 is 400,000,000 points, far above the limit of 33,554,432. The number in
        // the message is grouped with no-break spaces.
        QTest::newRow("too large") << jpegClaimingSize(jpeg, 20000, 20000)
            << QString("рисунок 20000 × 20000 точек слишком велик: "
                       "показать можно не больше 33\u00A0554\u00A0432 точек");
        // clang-format on
    }
    void jpegFaultsAreSaidInRussian()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        // Empty bytes would mean that the JPEG could not be encoded or its frame header was not
        // found, and the row would test something else.
        QVERIFY(!bytes.isEmpty());
        TestProgram t;
        const QString path = QDir(t.dir()).filePath("p.jpg");
        writeFile(path, bytes);
        viewer(t).setFilePicker([path](QWidget *) { return path; });
        t.mainWindow().viewPictureAction->trigger();
        const QString shown = t.errors->shownText();
        const QString prefix = "Файл p.jpg не является рисунком: ";
        QVERIFY2(shown.startsWith(prefix + reason), qPrintable(shown));
        // The prefix goes first because the file's name is in Latin letters. With the
        // parenthesised text and the word JPEG removed too, two Latin letters in a row mean that
        // English has slipped into the message.
        QString ours = shown.mid(prefix.size());
        ours.remove(QRegularExpression("\\([^()]*\\)")).remove("JPEG");
        QVERIFY2(!ours.contains(QRegularExpression("[A-Za-z]{2,}")), qPrintable(ours));
    }

    // The open dialog previews a picture it can read, and nothing else.
    void openDialogPreviewsTheSelection()
    {
        const QString good = m_files.filePath("preview.jpg");
        writeFile(good, encoded(cornersPicture(400, 300), "jpg"));
        const QString bad = m_files.filePath("preview-bad.jpg");
        writeFile(bad, "not a picture");
        PictureOpenDialog dialog;
        const QStringList filters{"Все рисунки (*.bmp *.jpg *.jpeg *.ico *.wmf *.emf)",
                                  "Точечные рисунки (*.bmp)",
                                  "Рисунки JPEG (*.jpg *.jpeg)",
                                  "Значки (*.ico)",
                                  "Метафайлы (*.wmf)",
                                  "Расширенные метафайлы (*.emf)"};
        QCOMPARE(dialog.nameFilters(), filters);
        // The signal is emitted directly, as the dialog does when the selection moves, so the
        // dialog need not be shown.
        emit dialog.currentChanged(good);
        QVERIFY(!dialog.preview()->pixmap().isNull());
        // The 400 x 300 picture is scaled to the label's width.
        QCOMPARE(dialog.preview()->pixmap().width(), dialog.preview()->width());
        emit dialog.currentChanged(bad);
        // The good picture was on show until now, so an empty pixmap proves that the old preview
        // was cleared.
        QVERIFY(dialog.preview()->pixmap().isNull());
    }

    void cancelledOpenLeavesTheViewerHidden()
    {
        TestProgram t;
        viewer(t).setFilePicker([](QWidget *) { return QString(); });
        t.commands().viewPictureFile();
        // An empty path must end the command before the window is shown.
        QVERIFY(!viewer(t).isVisible());
    }

    // Printing the chart replaces the viewer's picture and hides it.
    void chartPrintReplacesAShownJpeg()
    {
        TestProgram t;
        const QString jpeg = QDir(t.dir()).filePath("photo.jpg");
        writeFile(jpeg, encoded(cornersPicture(400, 300), "jpg"));
        viewer(t).setFilePicker([jpeg](QWidget *) { return jpeg; });
        t.commands().viewPictureFile();
        QVERIFY(viewer(t).isVisible());
        // Counts how often the printer is asked for: printing the chart must ask once, and not
        // again when the picture passes through the viewer.
        int asked = 0;
        printToPdf(viewer(t), QDir(t.dir()).filePath("chart.pdf"), &asked);
        t.commands().printChart();
        QCOMPARE(asked, 1);
        QVERIFY(!viewer(t).isVisible());
        // The viewer now holds the chart's size in place of the photo's 400 x 300.
        QCOMPARE(viewer(t).picture().size(), t.mainWindow().captureChart().size());
    }

    // The viewer prints what it shows, naming the file.
    void viewerPrintsItsPictureWithThePath()
    {
        TestProgram t;
        const QString jpeg = QDir(t.dir()).filePath("photo.jpg");
        writeFile(jpeg, encoded(cornersPicture(400, 300), "jpg"));
        viewer(t).setFilePicker([jpeg](QWidget *) { return jpeg; });
        t.commands().viewPictureFile();
        const QString pdf = QDir(t.dir()).filePath("photo.pdf");
        printToPdf(viewer(t), pdf);
        QTest::mouseClick(viewer(t).printButton, Qt::LeftButton);
        const QString text = run("pdftotext", {"-layout", pdf, "-"});
        // The caption carries the full path, not just the file's name.
        QVERIFY2(text.contains("Распечатано из файла " + jpeg), qPrintable(text));
    }

    void picturesFromEveryCommandAreEnabled()
    {
        TestProgram t;
        // Checked on a fresh program: viewing, saving and printing are available before any
        // picture has been opened.
        for (QAction *a : {t.mainWindow().saveChartAction, t.mainWindow().viewPictureAction,
                           t.mainWindow().printChartAction})
            QVERIFY(a->isEnabled());
    }
};

// The include after this line brings in the meta-object code for a Q_OBJECT class declared in a
// source file. It has to follow the class, which that code refers to.
ORTAVIX_TEST(PictureCommandsTest)
#include "picture_commands_test.moc"
