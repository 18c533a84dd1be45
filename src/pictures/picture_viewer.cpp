/*
 * A window that shows one picture at its own size and prints it. openPicture gets a path from the
 * replaceable picker and passes it to loadFile, which updates the picture, its file name and the
 * window size together. printPicture sends that same picture and name to the page printer once the
 * print chooser has agreed.
 */
#include "pictures/picture_viewer.h"

#include "pictures/picture_file.h"
#include "pictures/picture_open_dialog.h"
#include "platform/error_report.h"
#include "platform/platform_services.h"
#include "widgets/dialog_look.h"
#include "widgets/frame_placement.h"

#include <QFileInfo>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>

PictureViewer::PictureViewer(PlatformServices &platform)
    : QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint), m_platform(platform),
      m_pickFile([](QWidget *parent) {
          // An empty string stands for both a cancelled dialog and an empty selection, and
          // openPicture tests for it.
          PictureOpenDialog dialog(parent);
          return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
                     ? dialog.selectedFiles().constFirst()
                     : QString();
      }),
      m_choosePrinter(printDialogChooser())
{
    setObjectName(QStringLiteral("Form4"));
    setWindowTitle(QStringLiteral("Просмотр"));
    setFont(sansFont(8));

    pictureLabel = new QLabel(this);
    pictureLabel->setObjectName(QStringLiteral("Image1"));
    pictureLabel->move(0, 0);

    printButton = new QPushButton(QStringLiteral("Печать"), this);
    printButton->setObjectName(QStringLiteral("Button1"));
    printButton->setGeometry(0, 0, 75, 25);
    openButton = new QPushButton(QStringLiteral("Op1"), this);
    openButton->setObjectName(QStringLiteral("Button2"));
    openButton->setVisible(false);

    ErrorReport &errors = *platform.errors;
    // Opening and printing can both raise AppError, so each click handler is wrapped together with
    // the platform's error report.
    connect(printButton, &QPushButton::clicked, this, guarded(errors, [this] { printPicture(); }));
    connect(openButton, &QPushButton::clicked, this, guarded(errors, [this] { openPicture(); }));

    resize(printButton->size());
    new FramePlacement(*this, [](QSize) { return QPoint(0, 77); }); // the frame's corner
}

void PictureViewer::loadFile(const QString &path)
{
    // This must come first: it throws before any member has changed, which keeps the old picture
    // and its file name paired.
    m_picture = loadPicture(path);
    m_shownFile = QFileInfo(path).absoluteFilePath();
    pictureLabel->setPixmap(QPixmap::fromImage(m_picture));
    pictureLabel->resize(m_picture.size());
    printButton->raise();
    // The larger value is taken for each side, so the button always fits: a 40x300 picture gives a
    // 75x300 window.
    resize(m_picture.size().expandedTo(printButton->size()));
}

void PictureViewer::openPicture()
{
    pictureLabel->hide();
    hide();
    const QString path = m_pickFile(this);
    if (path.isEmpty())
        return;
    show();
    pictureLabel->show();
    loadFile(path); // a failed load leaves the picture held before on show
}

void PictureViewer::printPicture()
{
    // The chooser sets up this very object by reference, so the page has to be printed on it and
    // not on a new printer.
    QPrinter printer(QPrinter::HighResolution);
    if (!choosePrinter(printer))
        return;
    printPicturePage(printer, m_picture, QStringLiteral("Распечатано из файла ") + m_shownFile,
                     m_platform.clock->now());
}
