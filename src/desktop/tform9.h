#pragma once

#include <QWidget>

struct PlatformServices;
class BevelPanel;
class PressLabel;
class QLabel;

// The about box: the program's name and credits over a picture of clouds,
// with an OK label inside a bevel that only hides the box.
class TForm9 final : public QWidget
{
    Q_OBJECT
public:
    explicit TForm9(PlatformServices &platform);

    QLabel *Image1;
    QLabel *Label18, *Label19, *Label20; // the program's name and kind
    QLabel *Label2, *Label3;             // the two credit headings
    BevelPanel *Bevel1;
    PressLabel *Label1; // "OK"

    void Label1MouseDown();
    void Label1MouseUp();
    void Label1Click();

private:
    void FormCreate();

    PlatformServices &m_platform;
};
