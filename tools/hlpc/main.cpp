// hlpc: compiles the help source into a Windows help file (WinHelp 3.1 or 4.0).
#include "help_writer.h"
#include "options.h"
#include "source_parser.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Ten years with two leap days: 3652 days of 86400 seconds.
constexpr long long unixTimeOf1980 = 315532800;

// Seconds since 1980 for the file's date; SOURCE_DATE_EPOCH keeps builds
// reproducible.
std::uint32_t generationTime()
{
    long long now = std::time(nullptr);
    if (const char *fixed = std::getenv("SOURCE_DATE_EPOCH"))
        now = std::atoll(fixed);
    // Times up to 1980 become 0 instead of wrapping around. A SOURCE_DATE_EPOCH that is not a
    // number also ends up here as 0, since atoll returns 0 for it.
    return now > unixTimeOf1980 ? std::uint32_t(now - unixTimeOf1980) : 0;
}

// Writes through a temporary file beside the output, so that a failed run
// leaves no partial file.
bool writeFile(const std::string &path, const hlpc::Bytes &bytes, std::string *error)
{
    // Staying in the output's directory keeps the rename within one file system, so it replaces
    // the old file in one step. mkstemp fills in the X's in place and creates the file for its
    // owner only, hence the fchmod before closing.
    std::string temporary = path + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        *error = std::strerror(errno);
        return false;
    }
    // write may accept only part of the data, so the loop goes on from where it stopped and
    // repeats a call that a signal interrupted.
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            *error = std::strerror(errno);
            ::close(fd);
            ::unlink(temporary.c_str());
            return false;
        }
        written += std::size_t(n);
    }
    ::fchmod(fd, 0644);
    // The result of close counts as well, because some file systems report a failed write only
    // there. The output name appears only after both steps succeed.
    if (::close(fd) != 0 || std::rename(temporary.c_str(), path.c_str()) != 0) {
        *error = std::strerror(errno);
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    const std::string program = argc > 0 ? argv[0] : "hlpc";
    std::string error;
    const auto options = hlpc::parseOptions(argc, argv, &error);
    if (!options) {
        std::fprintf(stderr, "hlpc: %s\nTry '%s --help'.\n", error.c_str(), program.c_str());
        return 1;
    }
    if (options->help) {
        std::fputs(hlpc::usageText(program).c_str(), stdout);
        return 0;
    }

    std::ifstream in(options->source, std::ios::binary);
    std::ostringstream source;
    if (in)
        source << in.rdbuf();
    // An empty source file sets the fail bit on `source`, not on `in`, so it passes this test and
    // reaches the parser as an empty string.
    if (!in || in.bad()) {
        std::fprintf(stderr, "hlpc: cannot read %s: %s\n", options->source.c_str(),
                     std::strerror(errno));
        return 1;
    }

    // The result is built completely in memory before writeFile runs, so a compile error leaves an
    // existing output untouched.
    hlpc::Bytes file;
    try {
        const hlpc::HelpDocument doc = hlpc::parseHelpSource(source.str());
        hlpc::WriterOptions writer;
        writer.winHelp4 = options->winHelp4;
        writer.lz77 = options->lz77;
        writer.phrases = options->phrases;
        writer.generated = generationTime();
        file = hlpc::writeHelpFile(doc, writer);
    } catch (const hlpc::SourceError &e) {
        // Source errors are printed as path:line: message, the form that editors and build tools
        // can jump to.
        std::fprintf(stderr, "%s:%d: %s\n", options->source.c_str(), e.line, e.what());
        return 1;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "hlpc: %s: %s\n", options->source.c_str(), e.what());
        return 1;
    }
    if (!writeFile(options->output, file, &error)) {
        std::fprintf(stderr, "hlpc: cannot write %s: %s\n", options->output.c_str(), error.c_str());
        return 1;
    }
    return 0;
}
