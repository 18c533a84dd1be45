/*
 * A file dialog that lists the viewer's picture kinds and shows a small preview beside them. Each
 * change of the current entry runs showPreview, which loads the whole picture through loadPicture
 * and scales it into the label.
 */
#include "pictures/picture_open_dialog.h"

#include "core/app_error.h"
#include "pictures/picture_file.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>

namespace {
constexpr int PreviewSide = 160;
}

PictureOpenDialog::PictureOpenDialog(QWidget *parent)
    : QFileDialog(parent, QStringLiteral("Открыть рисунок")), m_preview(new QLabel(this))
{
    setObjectName(QStringLiteral("OpenPictureDialog1"));
    // Qt's own dialog: the system's has no room for a preview.
    setOption(QFileDialog::DontUseNativeDialog);
    setFileMode(QFileDialog::ExistingFile);
    setAcceptMode(QFileDialog::AcceptOpen);
    setNameFilters(pictureFilters());
    m_preview->setObjectName(QStringLiteral("Preview"));
    m_preview->setFixedSize(PreviewSide, PreviewSide);
    m_preview->setAlignment(Qt::AlignCenter);
    m_preview->setFrameShape(QFrame::StyledPanel);
    // Column indexes start at 0, so columnCount() is the first free column, and the label spans
    // the existing rows there.
    if (auto *grid = qobject_cast<QGridLayout *>(layout()))
        grid->addWidget(m_preview, 0, grid->columnCount(), grid->rowCount(), 1);
    connect(this, &QFileDialog::currentChanged, this, &PictureOpenDialog::showPreview);
}

void PictureOpenDialog::showPreview(const QString &path)
{
    // Cleared first, so that the early return and a failed load both leave the preview empty.
    m_preview->clear();
    if (!QFileInfo(path).isFile() || pictureKindOf(path) == PictureKind::Unknown)
        return;
    try {
        const QImage image = loadPicture(path);
        // Scaling also enlarges: 800x400 becomes 160x80, and a 16x16 icon fills 160x160.
        m_preview->setPixmap(QPixmap::fromImage(
            image.scaled(m_preview->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    } catch (const AppError &) {
        // Not a picture: nothing to show; opening it says why.
    }
}
