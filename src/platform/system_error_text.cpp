/*
 * Translates the system's error messages into Russian from one table, either by errno value or by
 * finding the English wording inside a finished line. The second way needs the exact English text
 * of each listed error, which englishErrorText supplies.
 */
#include "platform/system_error_text.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

namespace {

// The errors a serial device, a settings file or a day file can meet.
const std::array<std::pair<int, const char *>, 27> Russian{{
    {EPERM, "Операция не позволена"},
    {ENOENT, "Нет такого файла или каталога"},
    {EINTR, "Прерванный вызов"},
    {EIO, "Ошибка ввода-вывода"},
    {ENXIO, "Нет такого устройства или адреса"},
    {EBADF, "Неверный дескриптор файла"},
    {EAGAIN, "Ресурс временно недоступен"},
    {ENOMEM, "Не хватает памяти"},
    {EACCES, "Отказано в доступе"},
    {EBUSY, "Устройство или ресурс занято"},
    {EEXIST, "Файл уже существует"},
    {ENODEV, "Нет такого устройства"},
    {ENOTDIR, "Это не каталог"},
    {EISDIR, "Это каталог"},
    {EINVAL, "Недопустимый аргумент"},
    {ENFILE, "Слишком много открытых файлов в системе"},
    {EMFILE, "Слишком много открытых файлов"},
    {ENOTTY, "Неподходящий для устройства вызов ioctl"},
    {EFBIG, "Файл слишком велик"},
    {ENOSPC, "На устройстве не осталось места"},
    {EROFS, "Файловая система только для чтения"},
    {EPIPE, "Обрыв канала"},
    {ENAMETOOLONG, "Слишком длинное имя файла"},
    {ELOOP, "Слишком много уровней символических ссылок"},
    {EDQUOT, "Превышена квота диска"},
    {ETIMEDOUT, "Время ожидания истекло"},
    {EHOSTDOWN, "Узел недоступен"},
}};

// The C library's English text, whatever the locale.
QString englishErrorText(int errnum)
{
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 32))
    // The description is never translated by the locale; a number the library does not know gives
    // null, and so an empty string.
    if (const char *text = strerrordesc_np(errnum))
        return QString::fromUtf8(text);
    return {};
#else
    return QString::fromLocal8Bit(std::strerror(errnum));
#endif
}

} // namespace

QString russianErrorText(int errnum)
{
    for (const auto &[number, text] : Russian)
        if (number == errnum)
            return QString::fromUtf8(text);
    // An error missing from the table keeps the C library's wording, which follows the locale.
    return QString::fromLocal8Bit(std::strerror(errnum));
}

QString withRussianErrorTexts(QString line)
{
    // Table order matters where one text begins another. ENXIO's "No such device or address" must
    // be replaced before ENODEV's "No such device", or " or address" would stay behind in English;
    // ENFILE stands before EMFILE for the same reason.
    for (const auto &[number, text] : Russian) {
        const QString english = englishErrorText(number);
        // Every line contains the empty string, so without the first test an unknown description
        // would scatter Russian text through the line.
        if (!english.isEmpty() && line.contains(english))
            line.replace(english, QString::fromUtf8(text));
    }
    return line;
}
