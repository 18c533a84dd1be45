#pragma once

#include "network/http_options.h"
#include "network/mqtt_options.h"
#include "service/headless_service.h"

#include <QString>
#include <QStringList>

// What `ortavix --headless …` was asked to do.
struct HeadlessArguments {
    HeadlessService::Options options;
    QString dir;
    MqttOptions mqtt;
    HttpOptions http;
    bool help = false;
};

// The table the arguments are read by: the service's own options, then those
// both programs take; each row sets its part of out.
QList<OptionRow> headlessArgumentRows(HeadlessArguments &out);

// The arguments but "--headless" itself, in any order. On a fault, *error
// names the argument, in Russian; then nothing else is to be trusted.
HeadlessArguments parseHeadlessArguments(const QStringList &args, QString *error);

// The usage, in Russian, for --help and after a fault: the service's own
// options, then the publishers', then the help line.
extern const char *const HeadlessUsage;
extern const char *const HeadlessHelpLine;
