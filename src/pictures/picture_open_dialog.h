#pragma once

#include <QFileDialog>

class QLabel;

// Opens a picture file the viewer reads, with a preview of the file selected.
class PictureOpenDialog final : public QFileDialog
{
    Q_OBJECT
public:
    explicit PictureOpenDialog(QWidget *parent = nullptr);

    // The preview of the file last selected; empty when it is no picture.
    const QLabel *preview() const { return m_preview; }

private:
    void showPreview(const QString &path);

    QLabel *m_preview;
};
