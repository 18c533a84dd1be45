/*
 * Takes the HTTP server from options to serving in steps whose order matters: the setup is read
 * first, so a bad key file stops things early, then the server listens, and once the engine exists
 * it is given the engine's live values to answer from. The first two steps report failure through
 * an empty result and the error text.
 */
#include "network/http_serving.h"

#include "daylog/detail_log.h"
#include "device/polling_link.h"
#include "engine/engine.h"
#include "platform/secret_file.h"

std::optional<HttpSetup> httpSetupFrom(const HttpOptions &options, QString &error)
{
    HttpSetup setup{options, {}};
    if (!options.tokenFile.isEmpty()) {
        std::optional<QByteArray> token =
            readSecretFile(options.tokenFile, QStringLiteral("--http-token-file"), error);
        if (!token)
            return std::nullopt;
        // An empty token means that none is asked for, so a file of nothing but whitespace is
        // refused rather than leaving the server open.
        if (token->trimmed().isEmpty()) {
            error =
                QStringLiteral("--http-token-file: в файле %1 нет ключа").arg(options.tokenFile);
            return std::nullopt;
        }
        // Trimmed, so the line end an editor leaves in the file is no part of the key.
        setup.token = token->trimmed();
    }
    return setup;
}

std::unique_ptr<HttpServer> listenForHttp(const HttpOptions &options, QString &error)
{
    auto server = std::make_unique<HttpServer>();
    if (server->listen(options.address, options.port))
        return server;
    const QString where = options.address.protocol() == QAbstractSocket::IPv6Protocol
                              ? QStringLiteral("[%1]:%2")
                              : QStringLiteral("%1:%2");
    error =
        QStringLiteral("--http: не удаётся слушать на %1: %2")
            .arg(where.arg(options.address.toString()).arg(options.port), server->errorString());
    return nullptr;
}

void serveEngine(HttpServer &server, const HttpSetup &setup, const Engine &engine,
                 const Clock &clock)
{
    // The engine's live values and the clock go in as pointers, so both must outlive the server's
    // use of them.
    HttpSources sources;
    sources.live = &engine.live();
    sources.clock = &clock;
    sources.token = setup.token;
    sources.hostNames = setup.options.hostNames;
    server.serve(std::move(sources));
}

QString httpServerUrl(const HttpServer &server)
{
    // Asked of the server and not of the options, where port 0 stands for any free one.
    const QHostAddress address = server.serverAddress();
    const QString host = address.protocol() == QAbstractSocket::IPv6Protocol
                             ? u'[' + address.toString() + u']'
                             : address.toString();
    return QStringLiteral("http://%1:%2/").arg(host).arg(server.serverPort());
}
