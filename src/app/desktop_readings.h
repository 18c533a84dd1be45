#pragma once

#include "network/mqtt_publisher.h"

class Program;

// The readings in the user's units for the publishers: the live values'
// readings and the readings window's units.
ReadingSource desktopReadings(const Program &program);
