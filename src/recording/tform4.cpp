/*
 * A top-level window that shows one picture and prints it. Button2Click asks m_pickFile for a path
 * and passes it to loadFile, which fills m_picture. Button1Click prints that held image, not the
 * file, with a line that names m_chosenFile.
 */
#include "recording/tform4.h"

#include "platform/error_report.h"
#include "platform/platform_services.h"
#include "recording/picture_file.h"
#include "recording/picture_open_dialog.h"
#include "widgets/dialog_look.h"

#include <QFileInfo>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>

TForm4::TForm4(PlatformServices &platform)
    : QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint), m_platform(platform),
      m_pickFile([](QWidget *parent) {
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

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->move(0, 0);

    Button1 = new QPushButton(QStringLiteral("Печать"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(0, 0, 75, 25);
    Button2 = new QPushButton(QStringLiteral("Op1"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    // Hidden from the start, yet its click is connected below, so Button2Click still runs for a
    // click made from code.
    Button2->setVisible(false);

    ErrorReport &errors = *platform.errors;
    connect(Button1, &QPushButton::clicked, this, guarded(errors, [this] { Button1Click(); }));
    connect(Button2, &QPushButton::clicked, this, guarded(errors, [this] { Button2Click(); }));

    resize(Button1->size());
    move(0, 77);
}

void TForm4::loadFile(const QString &path)
{
    // Assigned only once loadPicture has returned, so a load that throws changes neither the image
    // held nor the size of label and window.
    m_picture = loadPicture(path);
    Image1->setPixmap(QPixmap::fromImage(m_picture));
    Image1->resize(m_picture.size());
    // Picture and button both sit at 0,0, so the button must be on top to stay visible and
    // clickable.
    Button1->raise();
    // Kept at least as large as the button: a 40x200 picture gives a 75x200 window.
    resize(m_picture.size().expandedTo(Button1->size()));
}

void TForm4::Button2Click()
{
    Image1->hide();
    hide();
    const QString path = m_pickFile(this);
    // With no file chosen the window stays hidden and the earlier picture is kept.
    if (path.isEmpty())
        return;
    m_chosenFile = QFileInfo(path).absoluteFilePath();
    show();
    Image1->show();
    loadFile(path); // a failed load leaves the picture held before on show
}

void TForm4::Button1Click()
{
    QPrinter printer(QPrinter::HighResolution);
    if (!choosePrinter(printer))
        return;
    PrintPicturePage(printer, m_picture, QStringLiteral("Распечатано из файла ") + m_chosenFile,
                     m_platform.clock->now());
}
