#pragma once

#include "network/mqtt_publishing.h"

#include <memory>

class Program;

// Publishing from the desktop program: the readings and units as the
// readings window has them, the broker's state in a status bar panel of the
// main window ("mqttStatusPanel"). Without a prefix of its own, the topics
// are named after the port the port window shows at start. Destroy it before
// the program.
MqttPublishing startDesktopMqtt(Program &program, MqttSetup setup, bool prefixGiven);
