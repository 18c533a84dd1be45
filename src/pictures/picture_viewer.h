#pragma once

#include "pictures/picture_print.h"

#include <QImage>
#include <QWidget>

#include <functional>

struct PlatformServices;
class QLabel;
class QPushButton;

// The picture viewer "Просмотр": shows a picture file or the printed chart at
// its own size, on top of other windows, and prints what it shows.
class PictureViewer final : public QWidget
{
    Q_OBJECT
public:
    explicit PictureViewer(PlatformServices &platform);

    QLabel *pictureLabel;
    QPushButton *printButton; // "Печать", over the picture's top-left corner
    QPushButton *openButton;  // "Op1", never shown: the open step

    // The open dialog: the chosen file's path, or empty when cancelled. Tests
    // put a scripted one in its place.
    using FilePicker = std::function<QString(QWidget *parent)>;
    void setFilePicker(FilePicker picker) { m_pickFile = std::move(picker); }
    void setPrintChooser(PrintChooser chooser) { m_choosePrinter = std::move(chooser); }
    // The print dialog, for the viewer's pictures and the chart's print.
    bool choosePrinter(QPrinter &printer) { return m_choosePrinter(printer, this); }

    // Loads a picture file into the picture box; the window takes the picture's size.
    // A file that is no picture raises AppError and leaves the picture, and
    // the file it came from, as they were.
    void loadFile(const QString &path);
    const QImage &picture() const { return m_picture; }
    // The file the picture on show came from, as an absolute path: what a
    // printout names.
    const QString &shownFile() const { return m_shownFile; }

    void printPicture();
    void openPicture();

private:
    PlatformServices &m_platform;
    QImage m_picture;
    QString m_shownFile;
    FilePicker m_pickFile;
    PrintChooser m_choosePrinter;
};
