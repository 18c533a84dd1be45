#pragma once

#include "widgets/colour_views.h"

#include <QWidget>

struct SharedSettings;
struct PlatformServices;
class PollingLink;
class QComboBox;
class QLineEdit;
class QPushButton;

// Port setup: list the serial ports, pick a port and a speed, open and close
// the port, and show the link status.
class PortWindow final : public QWidget, public ColourView
{
    Q_OBJECT
public:
    PortWindow(SharedSettings &state, PlatformServices &platform, PollingLink &link);

    QComboBox *portComboBox;  // port name
    QComboBox *speedComboBox; // speed
    QPushButton *scanPortsButton, *openPortButton, *adcTestButton;
    QLineEdit *linkStatusEdit; // link status text

    void scanPorts();
    void openPort();
    void testAdc();

    void showChannelColour(int, const QColor &) override {}
    void showBackColour(const QColor &colour) override;

private:
    void placeAndColour();
    // The port closed under us: the window shows it closed.
    void portLost();
    SharedSettings &m_state;
    PlatformServices &m_platform;
    PollingLink &m_link;
};
