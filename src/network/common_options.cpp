/*
 * Joins three option tables, in the order engine, MQTT, HTTP.
 */
#include "network/common_options.h"

QList<OptionRow> commonOptionRows(EngineOptions &engine, MqttOptions &mqtt, HttpOptions &http)
{
    return engineOptionRows(engine) + mqttOptionRows(mqtt) + httpOptionRows(http);
}
