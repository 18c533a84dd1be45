// getaddrinfo as a DNS server that takes its time would answer it: a name
// under ".invalid" is refused after three seconds, any other is looked up as
// usual. The tests preload it (LD_PRELOAD) into the program they run.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <netdb.h>
#include <string.h>
#include <time.h>

typedef int (*LookUp)(const char *, const char *, const struct addrinfo *, struct addrinfo **);

int getaddrinfo(const char *node, const char *service, const struct addrinfo *hints,
                struct addrinfo **result)
{
    static const char invalid[] = ".invalid";
    const size_t length = node ? strlen(node) : 0;
    if (length >= sizeof invalid - 1 &&
        strcmp(node + length - (sizeof invalid - 1), invalid) == 0) {
        struct timespec wait = {3, 0};
        while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
        }
        return EAI_NONAME;
    }
    const LookUp next = (LookUp)dlsym(RTLD_NEXT, "getaddrinfo");
    return next ? next(node, service, hints, result) : EAI_SYSTEM;
}
