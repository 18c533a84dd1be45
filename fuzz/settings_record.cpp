// The settings file as the windows read it at start-up: whatever bytes lie
// under the name, read back and shown.
#include "fuzz_support.h"

#include "core/number_text.h"
#include "settings/settings_file.h"
#include "settings/unit_text.h"

#include <cstring>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::startApplication(argc, argv, false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const fuzz::InWorkingDirectory here;
    const QByteArray bytes = fuzz::bytesOf(data, size);
    FUZZ_CHECK(fuzz::writeFile(SettingsFileName, bytes));
    const std::optional<SettingsRecord> record = readSettingsRecord();
    FUZZ_CHECK(record);

    // What is read is what is there: written back, the bytes come out the
    // same up to the record's end, short files zero-filled, the last four
    // bytes always zero.
    QByteArray expected = bytes.left(SettingsRecord::Size);
    expected.append(QByteArray(SettingsRecord::Size - expected.size(), '\0'));
    std::memset(expected.data() + 532, 0, 4);
    FUZZ_CHECK(record->encode() == expected);

    // The texts the windows make of it.
    for (int k = 1; k <= 5; ++k) {
        const SettingsRecord::ScaleLine &line = record->Scale[k];
        for (double v : {line.UpperVolts, line.LowerVolts, line.UpperValue, line.LowerValue,
                         record->AlarmMin[k], record->AlarmMax[k]})
            formatGeneral(v);
        const QString unit = unitTextFromCodes(record->UnitChar[k]);
        FUZZ_CHECK(unit.size() <= 3);
    }
    for (int j = 1; j <= 6; ++j) {
        formatGeneral(record->TriggerVolts[j]);
        formatGeneral(record->ReleaseVolts[j]);
    }
    for (int32_t n :
         {record->StepPixels, record->PollSpeed, record->GridLineCount, record->FullScale})
        FUZZ_CHECK(parseIntOr(QString::number(n), 0) == n);
    return 0;
}
