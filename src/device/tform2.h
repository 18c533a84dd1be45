#pragma once

#include "widgets/colour_views.h"

#include <QWidget>

struct MeasurementState;
struct PlatformServices;
class PollingLink;
class QComboBox;
class QLineEdit;
class QPushButton;

// Port setup: list the serial ports, pick a port and a speed, open and close
// the port, and show the link status.
class TForm2 final : public QWidget, public ColourView
{
    Q_OBJECT
public:
    TForm2(MeasurementState &state, PlatformServices &platform, PollingLink &link);

    QComboBox *ComboBox1; // port name
    QComboBox *ComboBox2; // speed
    QPushButton *Button1, *Button2, *Button3;
    QLineEdit *Edit1; // link status text

    void Button1Click();
    void Button2Click();
    void Button3Click();

    void showChannelColour(int, const QColor &) override {}
    void showBackColour(const QColor &colour) override;

private:
    void FormCreate();
    // The port closed under us: the window shows it closed.
    void portLost();
    MeasurementState &m_state;
    PlatformServices &m_platform;
    PollingLink &m_link;
};
