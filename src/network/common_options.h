#pragma once

#include "core/option_table.h"
#include "engine/engine_options.h"
#include "network/http_options.h"
#include "network/mqtt_options.h"

// The table of the options both programs take: the engine's pace, MQTT and
// HTTP. The service adds its own rows.
QList<OptionRow> commonOptionRows(EngineOptions &engine, MqttOptions &mqtt, HttpOptions &http);
