/*
 * Shows the about window: a picture stretched over the whole inside, text labels on top of it, and
 * an outlined label that serves as the OK button. The constructor makes all child widgets once, at
 * fixed pixel positions, and the order in which they are made decides which lies on top. The
 * picture is loaded separately, when the window is shown. Signals of the OK label move its outline
 * and hide the window.
 */
#include "desktop/about_box.h"

#include "desktop/press_label.h"
#include "desktop/program_version.h"
#include "pictures/jpeg_decoder.h"
#include "platform/platform_services.h"
#include "widgets/bevel_panel.h"
#include "widgets/dialog_look.h"
#include "widgets/frame_placement.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPalette>

// Outside any namespace, as Qt asks; naming the resource also keeps the
// linker from dropping it out of the static library.
static void initDesktopResources()
{
    Q_INIT_RESOURCE(desktop);
}

namespace {

QImage aboutPicture()
{
    // Has to come before the file is opened: until the resource is registered, the ":/desktop"
    // path does not exist and the open fails.
    initDesktopResources();
    QFile file(QStringLiteral(":/desktop/about_clouds.jpg"));
    // Both failures end in a null image, which leaves the box usable without its picture; only a
    // failed decode is logged.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString error;
    const QImage picture = decodeJpeg(file.readAll(), &error);
    if (picture.isNull())
        qWarning("about box picture: %s", qPrintable(error));
    return picture;
}

QLabel *nameLabel(QWidget *parent, const QString &name, const QString &text, QPoint at,
                  const QFont &font)
{
    QLabel *l = fittedLabel(parent, text, at, font);
    l->setObjectName(name);
    return l;
}

} // namespace

// With a null parent the box is a top-level window, and no parent widget deletes it. The placement
// callback reads the desktop through the platform services, so these have to be there whenever it
// runs.
AboutBox::AboutBox(PlatformServices &platform)
    : QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint), m_platform(platform)
{
    // The picture fills the inside; the frame is the window manager's.
    setUpDialog(this, QStringLiteral("Form9"), QStringLiteral("Об авторах"), QSize(420, 240),
                dialogFont(13));
    // Starts from the box's current palette and replaces one role, so the other colours stay. This
    // background is what shows behind the labels when the picture could not be loaded.
    QPalette face = palette();
    face.setColor(QPalette::Window, QApplication::palette().color(QPalette::Button));
    setPalette(face);

    // Made before the other children because Qt stacks siblings in order of creation: a label made
    // earlier would be hidden under the picture.
    pictureLabel = new QLabel(this);
    pictureLabel->setObjectName(QStringLiteral("Image1"));
    pictureLabel->setGeometry(0, 0, 420, 240);
    pictureLabel->setScaledContents(true); // stretched to the element

    // Labels draw no background of their own, so the clouds show through.
    const QFont title = dialogFont(16, true);
    programNameLabel =
        nameLabel(this, QStringLiteral("Label18"), QStringLiteral("Ortavix"), {175, 0}, title);
    kindLabel = nameLabel(this, QStringLiteral("Label19"),
                          QStringLiteral("универсальный многоканальный"), {73, 18}, title);
    kindSecondLineLabel =
        nameLabel(this, QStringLiteral("Label20"),
                  QStringLiteral("аналогово-цифровой преобразователь"), {42, 34}, title);

    const QFont credit = dialogFont(16);
    softwareAuthorLabel = nameLabel(this, QStringLiteral("Label2"),
                                    QStringLiteral("Автор программной части:"), {5, 58}, credit);
    hardwareAuthorLabel = nameLabel(this, QStringLiteral("Label3"),
                                    QStringLiteral("Автор аппаратной части:"), {220, 58}, credit);
    const QString software[] = {QStringLiteral("Разработчики Ortavix"),
                                QStringLiteral("версия ") + programVersion(),
                                QStringLiteral("лицензия GPL 2 или новее")};
    const QString hardware[] = {QStringLiteral("изготовитель блока АЦП;"),
                                QStringLiteral("сведения о нём — в"),
                                QStringLiteral("документации к блоку")};
    // The counter runs on through both loops: the credit rows take Label4 to Label9, left then
    // right in each row, and the notice takes Label10 to Label12. An added row shifts the names
    // after it, and one too many would reach Label18, used above.
    int name = 4;
    for (int row = 0; row < 3; ++row) {
        // Rows at 78, 96 and 114, the left column at x = 5 and the right one at 220.
        const int y = 78 + 18 * row;
        nameLabel(this, QStringLiteral("Label%1").arg(name++), software[row], {5, y}, credit);
        nameLabel(this, QStringLiteral("Label%1").arg(name++), hardware[row], {220, y}, credit);
    }
    const QString notice[] = {
        QStringLiteral("Спасибо, что пользуетесь программой Ortavix."),
        QStringLiteral("Если вы применяете её в коммерческих целях, пожалуйста,"),
        QStringLiteral("свяжитесь с разработчиками через проект Ortavix."),
    };
    const QFont small = dialogFont(11);
    // Rows at 150, 166 and 182, which leaves the last one above the outline at 208.
    for (int row = 0; row < 3; ++row)
        nameLabel(this, QStringLiteral("Label%1").arg(name++), notice[row], {4, 150 + 16 * row},
                  small);

    // Made before the OK label so that the label lies above it. The outline spans y 208 to 233 and
    // the label 212 to 228, so a change to one geometry needs the other checked.
    okBevel = new BevelPanel(this);
    okBevel->setObjectName(QStringLiteral("Bevel1"));
    okBevel->setGeometry(168, 208, 81, 25);
    // Only an outline: the label on top is what the mouse meets.
    okBevel->setFocusPolicy(Qt::NoFocus);
    okBevel->setAttribute(Qt::WA_TransparentForMouseEvents);
    okBevel->unsetCursor();

    okLabel = new PressLabel(QStringLiteral("          OK          "), this);
    okLabel->setObjectName(QStringLiteral("Label1"));
    okLabel->setFont(dialogFont(13));
    okLabel->setGeometry(168, 212, 78, 16);
    okLabel->setAlignment(Qt::AlignCenter);
    connect(okLabel, &PressLabel::pressed, this, [this] { lowerOkBevel(); });
    connect(okLabel, &PressLabel::released, this, [this] { raiseOkBevel(); });
    connect(okLabel, &PressLabel::clicked, this, [this] { dismiss(); });

    // Centred, the outer frame's bottom 60 pixels above the desktop's.
    new FramePlacement(*this,
                       [this](QSize outer) { return dialogPlace(*m_platform.desktop, outer); });
}

// The null pixmap is the mark for "not loaded yet": after a success later shows skip the decoding,
// while after a failure the pixmap stays null and the next show tries again. The picture is set
// before the base class handles the event.
void AboutBox::showEvent(QShowEvent *event)
{
    // Decoded when first shown: most runs never open the box.
    if (pictureLabel->pixmap().isNull())
        pictureLabel->setPixmap(QPixmap::fromImage(aboutPicture()));
    QWidget::showEvent(event);
}

// Only the outline changes; the label's text does not move.
void AboutBox::lowerOkBevel()
{
    okBevel->setLowered(true);
}

void AboutBox::raiseOkBevel()
{
    okBevel->setLowered(false);
}

// Hides without deleting, so the widgets and the decoded picture are kept for the next show.
void AboutBox::dismiss()
{
    hide();
}
