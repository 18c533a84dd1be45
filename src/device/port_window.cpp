/*
 * Runs a small serial port dialog in which scanning, opening and testing follow one another. Which
 * buttons are enabled carries the state: a scan enables opening, a successful open enables the
 * test, and a new scan or a lost port takes that back. The first button serves both to scan and to
 * switch off, since its handler closes the port before it lists anything. Steps that fail throw
 * AppError out of handlers wrapped by guarded, and status text reaches the window through the
 * PollingLink's signal.
 */
#include "device/port_window.h"

#include "core/shared_settings.h"
#include "platform/error_report.h"

#include "core/app_error.h"
#include "core/colors.h"
#include "device/polling_link.h"
#include "device/port_list.h"
#include "platform/platform_services.h"
#include "platform/serial_baud_rates.h"
#include "platform/serial_service.h"
#include "widgets/dialog_look.h"
#include "widgets/hints.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace {
// An index into the list, not a rate: the speed box is filled in the order of kSerialBaudRates, so
// one index serves both.
constexpr int SpeedOnStart = 6; // 9600 bit/s

// The speeds as the list shows them.
QStringList speeds()
{
    QStringList list;
    for (int rate : kSerialBaudRates)
        list << QString::number(rate);
    return list;
}
} // namespace

PortWindow::PortWindow(SharedSettings &state, PlatformServices &platform, PollingLink &link)
    : QWidget(nullptr, Qt::Window), m_state(state), m_platform(platform), m_link(link)
{
    setUpDialog(this, QStringLiteral("Form2"), QStringLiteral("Настройка COM-порта"),
                QSize(214, 132), sansFont(8));

    portComboBox = new QComboBox(this);
    portComboBox->setObjectName(QStringLiteral("ComboBox1"));
    portComboBox->setEditable(true);
    portComboBox->setInsertPolicy(QComboBox::NoInsert);
    portComboBox->setGeometry(8, 8, 89, 21);
    portComboBox->setEditText(QStringLiteral("Порт"));
    setSpokenName(portComboBox, QStringLiteral("Порт"));

    speedComboBox = new QComboBox(this);
    speedComboBox->setObjectName(QStringLiteral("ComboBox2"));
    speedComboBox->setEditable(true);
    speedComboBox->setInsertPolicy(QComboBox::NoInsert);
    speedComboBox->setGeometry(8, 40, 89, 21);
    speedComboBox->addItems(speeds());
    // Filling an empty box can select its first item, so the selection is dropped before the
    // caption goes in. The caption matches no list entry, so openPort would refuse it as a speed.
    speedComboBox->setCurrentIndex(-1);
    speedComboBox->setEditText(QStringLiteral("Скорость"));
    setSpokenName(speedComboBox, QStringLiteral("Скорость"));

    auto button = [this](const char *name, const QString &caption, int y, bool enabled) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(112, y, 89, 25);
        b->setEnabled(enabled);
        return b;
    };
    scanPortsButton = button("Button1", QStringLiteral("Опрос портов"), 8, true);
    openPortButton = button("Button2", QStringLiteral("Включить порт"), 40, false);
    adcTestButton = button("Button3", QStringLiteral("Тест АЦП"), 72, false);

    linkStatusEdit = new QLineEdit(this);
    linkStatusEdit->setObjectName(QStringLiteral("Edit1"));
    linkStatusEdit->setGeometry(8, 72, 89, 21);
    setSpokenName(linkStatusEdit, QStringLiteral("Состояние связи"));

    ErrorReport &errors = *platform.errors;
    connect(scanPortsButton, &QPushButton::clicked, this, guarded(errors, [this] { scanPorts(); }));
    connect(openPortButton, &QPushButton::clicked, this, guarded(errors, [this] { openPort(); }));
    connect(adcTestButton, &QPushButton::clicked, this, guarded(errors, [this] { testAdc(); }));

    connect(&link, &PollingLink::statusChanged, linkStatusEdit, &QLineEdit::setText);
    // A vanished device: the service has closed the port already.
    connect(platform.serial.get(), &SerialService::failed, this, [this] { portLost(); });

    placeAndColour();
}

void PortWindow::placeAndColour()
{
    move(dialogPlace(*m_platform.desktop, size()));
    showBackColour(toQColor(m_state.BackColor));
}

void PortWindow::showBackColour(const QColor &colour)
{
    setWindowColour(this, colour);
}

void PortWindow::scanPorts()
{
    // Closing comes first, which is what lets the same button work as the off switch while its
    // caption says so.
    m_link.switchOffAndClose();
    QList<SerialPortEntry> ports;
    try {
        ports = m_platform.serial->ports();
    } catch (const AppError &) {
        // Replaces the service's own message. Thrown before showPorts, so the names listed by an
        // earlier scan stay in the box.
        throw AppError(QStringLiteral("Ошибка обращения к системному реестру"));
    }
    showPorts(*portComboBox, ports);
    portComboBox->setCurrentIndex(ports.isEmpty() ? -1 : 0);
    if (ports.isEmpty())
        portComboBox->setEditText(QString());
    speedComboBox->setCurrentIndex(SpeedOnStart);
    // Enabled after an empty scan too: the port box is editable, so a name can still be typed.
    openPortButton->setEnabled(true);
    adcTestButton->setEnabled(false);
    scanPortsButton->setText(QStringLiteral("Опрос портов"));
}

void PortWindow::openPort()
{
    const QString name = portComboBox->currentText();
    // Only a speed from the list: a typed one may be one the box cannot take.
    const int speed = speeds().indexOf(speedComboBox->currentText());
    if (speed < 0)
        throw AppError(QStringLiteral("Выберите скорость из списка"));
    // The position found in the text list picks the rate: "9600" is found at 6 and opens with
    // kSerialBaudRates.at(6). The buttons change only after open returns, so an exception from it
    // leaves them ready for another try.
    m_platform.serial->open(name, kSerialBaudRates.at(std::size_t(speed)));
    scanPortsButton->setText(QStringLiteral("Выключить порт"));
    openPortButton->setEnabled(false);
    adcTestButton->setEnabled(true);
}

void PortWindow::portLost()
{
    // Closed as "Выключить порт" leaves it, but with the name and speed kept:
    // the same box plugged in again opens with one press.
    scanPortsButton->setText(QStringLiteral("Опрос портов"));
    openPortButton->setEnabled(true);
    adcTestButton->setEnabled(false);
    // Goes through the link instead of straight into linkStatusEdit, as testAdc does.
    m_link.showStatus(QString::fromUtf8(PollingLink::NoLink));
}

void PortWindow::testAdc()
{
    // With the port closed the status text is left as it was.
    if (m_platform.serial->isOpen())
        m_link.showStatus(QStringLiteral("Порт включен"));
}
