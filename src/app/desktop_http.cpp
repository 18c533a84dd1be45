/*
 * Starts the HTTP server on the program's engine and clock; a failure to listen is reported and
 * returns null, while success prints the server's address on standard error.
 */
#include "app/desktop_http.h"

#include "app/program.h"
#include "engine/engine.h"
#include "platform/error_report.h"

#include <cstdio>

std::unique_ptr<HttpServer> startDesktopHttp(Program &program, const HttpSetup &setup)
{
    QString error;
    std::unique_ptr<HttpServer> server = listenForHttp(setup.options, error);
    if (!server) {
        program.platform.errors->report(error);
        return nullptr;
    }
    serveEngine(*server, setup, *program.engine, *program.platform.clock);
    std::fprintf(stderr, "ortavix: HTTP: %s\n", httpServerUrl(*server).toUtf8().constData());
    return server;
}
