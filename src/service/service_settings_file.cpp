/*
 * Reads the settings file whole, checks it, and gives back either a decoded record or a Russian
 * text saying why it was refused. The reading goes through stages, each of which returns early
 * with the problem set: existence, opening, reading, length, and last the field check in
 * settingsRecordFault. The record is filled in only after the last stage, so a caller that finds
 * one may count on finite numbers and on switches, lists and tones within their ranges. The field
 * check works on a decoded record alone and touches no file.
 */
#include "service/service_settings_file.h"

#include "platform/regular_file.h"
#include "platform/system_error_text.h"
#include "settings/settings_file.h"
#include "supervision/alarm_check.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>

namespace {

// An offset moves a 10-bit code; the offsets window keeps it far smaller.
constexpr int MaxOffsetStep = 1023;

QString shownPath()
{
    // The full path, since the name is relative to the working directory and would not tell the
    // reader of a message which folder was looked in.
    return QDir::toNativeSeparators(QFileInfo(SettingsFileName).absoluteFilePath());
}

// The windows write any number typed into them, however large (a reading's
// scale may well run to billions of its units), but never one that is not a
// number: the switches, lists and tones tell a foreign file apart.
bool sensible(double v)
{
    // False for NaN and both infinities, true for a number as large as 1e300.
    return std::isfinite(v);
}

// Called here only for values that sensible() turned down, so the text comes out as nan, inf or
// -inf.
QString numberText(double v)
{
    return QString::number(v, 'g', 6);
}

} // namespace

// Stops at the first fault, so a record with several names just one. The order is channels,
// outputs, output lists, then the single switch.
QString settingsRecordFault(const SettingsRecord &r)
{
    for (int k = 1; k <= 5; ++k) {
        const SettingsRecord::ScaleLine &s = r.Scale[k];
        for (double v : {s.UpperVolts, s.LowerVolts, s.UpperValue, s.LowerValue})
            if (!sensible(v))
                return QStringLiteral("шкала показаний канала %1: %2").arg(k).arg(numberText(v));
        if (!sensible(r.AlarmMin[k]))
            return QStringLiteral("MIN канала %1: %2").arg(k).arg(numberText(r.AlarmMin[k]));
        if (!sensible(r.AlarmMax[k]))
            return QStringLiteral("MAX канала %1: %2").arg(k).arg(numberText(r.AlarmMax[k]));
        for (int32_t c : r.UnitChar[k])
            if (c < 0 || c > 255)
                return QStringLiteral("единицы канала %1: код буквы %2").arg(k).arg(c);
        // The limit itself passes on both sides: 1023 and -1023 are taken, 1024 is not.
        if (std::abs(r.OffsetStep[k]) > MaxOffsetStep)
            return QStringLiteral("смещение канала %1: %2").arg(k).arg(r.OffsetStep[k]);
        if (r.AlarmEnabled[k] != 0 && r.AlarmEnabled[k] != 1)
            return QStringLiteral("сигнализация канала %1: %2 вместо 0 или 1")
                .arg(k)
                .arg(r.AlarmEnabled[k]);
        if (r.AlarmTonePos[k] < TonePositionMin || r.AlarmTonePos[k] > TonePositionMax)
            return QStringLiteral("тон тревоги канала %1: %2 вместо %3..%4")
                .arg(k)
                .arg(r.AlarmTonePos[k])
                .arg(TonePositionMin)
                .arg(TonePositionMax);
    }
    for (int j = 1; j <= 6; ++j) {
        if (!sensible(r.TriggerVolts[j]))
            return QStringLiteral("порог включения выхода %1: %2")
                .arg(j)
                .arg(numberText(r.TriggerVolts[j]));
        if (!sensible(r.ReleaseVolts[j]))
            return QStringLiteral("порог выключения выхода %1: %2")
                .arg(j)
                .arg(numberText(r.ReleaseVolts[j]));
    }
    // -1 is a list with nothing selected, so it passes along with the positions 0 to 5.
    for (int n = 1; n <= 7; ++n)
        if (r.OutputChannel[n] < -1 || r.OutputChannel[n] > 5)
            return QStringLiteral("канал списка %1 выходов: %2 вместо -1..5")
                .arg(n)
                .arg(r.OutputChannel[n]);
    if (r.DetailRecording != 0 && r.DetailRecording != 1)
        return QStringLiteral("переключатель детализации: %1 вместо 0 или 1")
            .arg(r.DetailRecording);
    return {};
}

SettingsFileReading readServiceSettingsFile()
{
    SettingsFileReading out;
    QFile file(SettingsFileName);
    QString error;
    // Only this branch sets missing; the later refusals leave it false and give just the problem
    // text.
    if (!QFileInfo::exists(SettingsFileName)) {
        out.missing = true;
        out.problem = QStringLiteral("файла настроек %1 нет").arg(shownPath());
        return out;
    }
    if (!openRegularFile(file, QIODevice::ReadOnly, error)) {
        out.problem = QStringLiteral("не удаётся открыть файл настроек %1: %2")
                          .arg(shownPath(), withRussianErrorTexts(error));
        return out;
    }
    // One byte more than a record tells a longer file from a whole one.
    const QByteArray bytes = file.read(SettingsRecord::Size + 1);
    // An empty result from read() can mean a failure as well as an empty file, so the error state
    // is asked before the length is judged.
    if (file.error() != QFileDevice::NoError) {
        out.problem = QStringLiteral("не удаётся прочитать файл настроек %1: %2")
                          .arg(shownPath(), withRussianErrorTexts(file.errorString()));
        return out;
    }
    if (bytes.size() != SettingsRecord::Size) {
        // A longer file is reported only as having more than a record's bytes, because reading
        // stopped one byte past it; for a shorter one the exact length is known.
        out.problem = bytes.size() > SettingsRecord::Size
                          ? QStringLiteral("%1 не файл настроек: в нём больше %2 байт")
                                .arg(shownPath())
                                .arg(SettingsRecord::Size)
                          : QStringLiteral("%1 не файл настроек: в нём %2 байт из %3")
                                .arg(shownPath())
                                .arg(bytes.size())
                                .arg(SettingsRecord::Size);
        return out;
    }
    const SettingsRecord record = SettingsRecord::decode(bytes);
    if (const QString fault = settingsRecordFault(record); !fault.isEmpty()) {
        out.problem = QStringLiteral("%1 не файл настроек: %2").arg(shownPath(), fault);
        return out;
    }
    // The one place that sets the record, reached with the problem still empty.
    out.record = record;
    return out;
}
