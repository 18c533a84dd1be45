#include "app/desktop_mqtt.h"

#include "app/main_window.h"
#include "app/program.h"
#include "device/port_window.h"
#include "engine/engine.h"

#include <QComboBox>
#include <QLabel>
#include <QStatusBar>

MqttPublishing startDesktopMqtt(Program &program, MqttSetup setup, bool prefixGiven)
{
    // The port chosen at start, if the list has one; the box's port is mostly
    // chosen later, so --mqtt-topic is the surer name here.
    const QComboBox *ports = program.windows.portWindow->portComboBox;
    if (!prefixGiven)
        useMqttTopicPrefix(
            setup, defaultMqttTopicPrefix(
                       ports->currentIndex() >= 0 ? ports->currentText() : QString(), false));
    MqttPublishing publishing = startMqttPublishing(std::move(setup), program.engine->live());
    // The broker's state beside the others, once per change.
    QStatusBar *bar = program.windows.mainWindow->statusBar();
    auto *panel = new QLabel(bar);
    panel->setObjectName(QStringLiteral("mqttStatusPanel"));
    bar->addPermanentWidget(panel);
    QObject::connect(publishing.client.get(), &MqttClient::stateChanged, panel, &QLabel::setText);
    // The program ends with its main window, after "Выход" has switched the
    // outputs off, or with the box left as it is.
    MqttPublisher *publisher = publishing.publisher;
    PollingLink &link = program.engine->link();
    QObject::connect(program.windows.mainWindow, &MainWindow::closed, publisher,
                     [publisher, &link] { finishMqttPublishing(*publisher, link); });
    return publishing;
}
