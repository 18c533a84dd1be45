/*
 * Lets the user find, open and check a serial port from one small window. Button1Click closes
 * whatever is open and lists the ports, Button2Click opens the chosen one, and Button3Click
 * reports whether it is open. Each step enables or disables the buttons for the next, so Button2
 * waits for a scan and Button3 for an open port. When the serial service signals a failure,
 * portLost puts the buttons back to where opening is possible. Edit1 takes text both from the
 * link's statusChanged signal and directly from this window.
 */
#include "device/tform2.h"

#include "core/measurement_state.h"
#include "platform/error_report.h"

#include "device/polling_link.h"
#include "device/port_list.h"
#include "platform/app_error.h"
#include "platform/colors.h"
#include "platform/platform_services.h"
#include "platform/serial_baud_rates.h"
#include "platform/serial_service.h"
#include "widgets/dialog_look.h"
#include "widgets/hints.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace {
constexpr int SpeedOnStart = 6; // 9600 bit/s

// The speeds as the list shows them.
QStringList speeds()
{
    // Plain digits in the order of kSerialBaudRates. Button2Click builds the same list again to
    // turn the box's text back into a position, so text and order must agree in both uses.
    QStringList list;
    for (int rate : kSerialBaudRates)
        list << QString::number(rate);
    return list;
}
} // namespace

TForm2::TForm2(MeasurementState &state, PlatformServices &platform, PollingLink &link)
    : QWidget(nullptr, Qt::Window), m_state(state), m_platform(platform), m_link(link)
{
    setUpDialog(this, QStringLiteral("Form2"), QStringLiteral("Настройка COM-порта"),
                QSize(214, 132), sansFont(8));

    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->setGeometry(8, 8, 89, 21);
    ComboBox1->setEditText(QStringLiteral("Порт"));
    setSpokenName(ComboBox1, QStringLiteral("Порт"));

    ComboBox2 = new QComboBox(this);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->setEditable(true);
    ComboBox2->setInsertPolicy(QComboBox::NoInsert);
    ComboBox2->setGeometry(8, 40, 89, 21);
    ComboBox2->addItems(speeds());
    // Clears any selection made by filling the box; it has to precede setEditText, since changing
    // the index also rewrites the edit text.
    ComboBox2->setCurrentIndex(-1);
    ComboBox2->setEditText(QStringLiteral("Скорость"));
    setSpokenName(ComboBox2, QStringLiteral("Скорость"));

    auto button = [this](const char *name, const QString &caption, int y, bool enabled) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(112, y, 89, 25);
        b->setEnabled(enabled);
        return b;
    };
    Button1 = button("Button1", QStringLiteral("Опрос портов"), 8, true);
    // Disabled until Button1Click has run, which also replaces the two captions standing in the
    // boxes with real choices.
    Button2 = button("Button2", QStringLiteral("Включить порт"), 40, false);
    Button3 = button("Button3", QStringLiteral("Тест АЦП"), 72, false);

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(8, 72, 89, 21);
    setSpokenName(Edit1, QStringLiteral("Состояние связи"));

    ErrorReport &errors = *platform.errors;
    connect(Button1, &QPushButton::clicked, this, guarded(errors, [this] { Button1Click(); }));
    connect(Button2, &QPushButton::clicked, this, guarded(errors, [this] { Button2Click(); }));
    connect(Button3, &QPushButton::clicked, this, guarded(errors, [this] { Button3Click(); }));

    connect(&link, &PollingLink::statusChanged, Edit1, &QLineEdit::setText);
    // A vanished device: the service has closed the port already.
    connect(platform.serial.get(), &SerialService::failed, this, [this] { portLost(); });

    FormCreate();
}

void TForm2::FormCreate()
{
    // Uses the window's current size, so this runs after setUpDialog has been given the
    // dimensions.
    move(dialogPlace(*m_platform.desktop, size()));
    showBackColour(toQColor(m_state.BackColor));
}

void TForm2::showBackColour(const QColor &colour)
{
    setWindowColour(this, colour);
}

void TForm2::Button1Click()
{
    m_link.SwitchOffAndClose();
    QList<SerialPortEntry> ports;
    try {
        ports = m_platform.serial->ports();
    } catch (const AppError &) {
        // Leaves before the list is refilled, so ComboBox1 keeps its earlier entries; exceptions
        // of other types pass through unchanged.
        throw AppError(QStringLiteral("Ошибка обращения к системному реестру"));
    }
    showPorts(*ComboBox1, ports);
    // The first port is preselected; with none found, -1 and the empty text below leave the box
    // blank for a typed name.
    ComboBox1->setCurrentIndex(ports.isEmpty() ? -1 : 0);
    if (ports.isEmpty())
        ComboBox1->setEditText(QString());
    ComboBox2->setCurrentIndex(SpeedOnStart);
    Button2->setEnabled(true);
    Button3->setEnabled(false);
    Button1->setText(QStringLiteral("Опрос портов"));
}

void TForm2::Button2Click()
{
    const QString name = ComboBox1->currentText();
    // Only a speed from the list: a typed one may be one the box cannot take.
    const int speed = speeds().indexOf(ComboBox2->currentText());
    if (speed < 0)
        throw AppError(QStringLiteral("Выберите скорость из списка"));
    // Both tables share one order, so "9600" at position 6 gives kSerialBaudRates.at(6). The lines
    // below run only if open returns without throwing.
    m_platform.serial->open(name, kSerialBaudRates.at(std::size_t(speed)));
    Button1->setText(QStringLiteral("Выключить порт"));
    Button2->setEnabled(false);
    Button3->setEnabled(true);
}

void TForm2::portLost()
{
    // Closed as "Выключить порт" leaves it, but with the name and speed kept:
    // the same box plugged in again opens with one press.
    Button1->setText(QStringLiteral("Опрос портов"));
    Button2->setEnabled(true);
    Button3->setEnabled(false);
    // Written straight into the field, not through the link; the next statusChanged text replaces
    // it.
    Edit1->setText(QString::fromUtf8(PollingLink::NoLink));
}

void TForm2::Button3Click()
{
    // Asks the service for its present state; if the port is closed, Edit1 keeps its text.
    if (m_platform.serial->isOpen())
        Edit1->setText(QStringLiteral("Порт включен"));
}
