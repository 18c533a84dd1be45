#pragma once

#include <QWidget>

struct PlatformServices;
class BevelPanel;
class PressLabel;
class QLabel;

// The about box: the program's name and credits over a picture of clouds,
// with an OK label inside a bevel that only hides the box.
class AboutBox final : public QWidget
{
    Q_OBJECT
public:
    explicit AboutBox(PlatformServices &platform);

    QLabel *pictureLabel;
    QLabel *programNameLabel, *kindLabel, *kindSecondLineLabel; // the program's name and kind
    QLabel *softwareAuthorLabel, *hardwareAuthorLabel;          // the two credit headings
    BevelPanel *okBevel;
    PressLabel *okLabel; // "OK"

    void lowerOkBevel();
    void raiseOkBevel();
    void dismiss();

protected:
    void showEvent(QShowEvent *event) override;

private:
    PlatformServices &m_platform;
};
