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

// The server listening on the engine's live values and counters, the day
// files in the working directory. None when the address cannot be taken;
// error then says which and why.
std::unique_ptr<HttpServer> startHttpServing(const HttpSetup &setup, const Engine &engine,
                                             const Clock &clock, ReadingSource readings,
                                             QString &error);
