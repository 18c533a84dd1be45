#pragma once

#include "network/http_options.h"
#include "network/http_server.h"

#include <memory>
#include <optional>

class Engine;

// What serving needs from the options, read before anything starts (the
// token from its file). None when refused; error says why.
struct HttpSetup {
    HttpOptions options;
    QByteArray token;
};
std::optional<HttpSetup> httpSetupFrom(const HttpOptions &options, QString &error);

// A server listening where the options say, answering nothing yet. None
// when the address cannot be taken; error then says which and why.
std::unique_ptr<HttpServer> listenForHttp(const HttpOptions &options, QString &error);

// The server answers from the engine's snapshots, the day files in the
// working directory.
void serveEngine(HttpServer &server, const HttpSetup &setup, const Engine &engine,
                 const Clock &clock);

// Where it listens, as a URL ("http://127.0.0.1:8080/").
QString httpServerUrl(const HttpServer &server);
