#pragma once

#include "network/http_serving.h"

#include <memory>

class Program;

// Serving from the desktop program: the readings and units as the readings
// window has them, the day files of the working directory. An address that
// cannot be taken goes to the error report, and the program runs on
// without the server (none). Destroy it before the program.
std::unique_ptr<HttpServer> startDesktopHttp(Program &program, const HttpSetup &setup);
