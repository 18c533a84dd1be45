// libFuzzer entry for the help file reader: every input either reads or
// ends in HelpFileError; anything else (a crash, a sanitizer report, another
// exception) is a finding.
#include "help/winhelp/help_file.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        const winhelp::HelpFile help = winhelp::HelpFile::fromBytes(bytes);
        for (int i = 0; i < help.topicCount(); ++i)
            (void)help.topic(i).paragraphs.size();
        (void)help.topicForContextName(QStringLiteral("contents"));
    } catch (const winhelp::HelpFileError &) {
    }
    return 0;
}
