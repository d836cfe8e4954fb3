#include "session/platform/CommandLineSecret.h"

#include <QtGlobal>

#include <cstring>

void hideCommandLineSecret(int argc, char **argv)
{
#ifdef Q_OS_LINUX
    // "【】" in UTF-8, the launcher's separator.
    static constexpr char separator[] = "\xE3\x80\x90\xE3\x80\x91";
    bool found = false;
    for (int i = 1; i < argc && argv[i]; ++i) {
        char *text = argv[i];
        if (!found) {
            char *at = std::strstr(text, separator);
            if (!at)
                continue;
            found = true;
            text = at + sizeof separator - 1;
        }
        // Zeros, not another text: the arguments area keeps its size, and
        // /proc shows nothing of what stood there.
        std::memset(text, 0, std::strlen(text));
    }
#else
    // Windows keeps the command line in the process block, out of other users' reach.
    (void)argc;
    (void)argv;
#endif
}

void hideCheckDatabaseSecret(int argc, char **argv)
{
#ifdef Q_OS_LINUX
    bool after = false;
    for (int i = 1; i < argc && argv[i]; ++i) {
        if (after)
            std::memset(argv[i], 0, std::strlen(argv[i]));
        else if (std::strcmp(argv[i], "--check-database") == 0)
            after = true;
    }
#else
    (void)argc;
    (void)argv;
#endif
}
